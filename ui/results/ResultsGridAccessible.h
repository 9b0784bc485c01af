#pragma once
// What screen readers get of the results grid: a table (QAccessibleTableInterface)
// whose rows are the grid's rows below the header, with a column header per
// column and a readable cell for each cell (QAccessibleTableCellInterface). Cells
// are made only when asked for, so a table of millions of rows costs nothing until
// a screen reader looks at some of them.

class ResultsGrid;

// Makes Qt's accessibility ask us for every ResultsGrid; once per program.
void InstallResultsGridAccessibility();

// Told to screen readers that listen: the grid's current cell has changed, and
// its rows have grown, shrunk or been replaced.
void NotifyAccessibleCurrentCell(ResultsGrid& grid);
void NotifyAccessibleRowsInserted(ResultsGrid& grid, int firstRow, int lastRow);
void NotifyAccessibleRowsRemoved(ResultsGrid& grid, int firstRow, int lastRow);
void NotifyAccessibleReset(ResultsGrid& grid);
