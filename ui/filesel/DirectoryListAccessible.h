#pragma once
// What screen readers get of the folder list: a tree, as the list is drawn. Each folder
// on the path is the parent of the next one down, the folder shown the parent of its
// subfolders; so each item's level is its depth from the root (the root's is 1), read
// from the list's LevelRole. Qt's own interface for a list view says "list" and flat
// items, which hides how the folders stand.

#include <QAccessible>

class DirectoryListBox;

// Installs the factory once; the folder lists made afterwards get the tree interface.
void InstallDirectoryListAccessibility();

// The tree's item for the list's row (nullptr for a row that does not exist); owned by
// QAccessible, valid until the list's rows change.
QAccessibleInterface* DirectoryListItem(DirectoryListBox* list, int row);

// Tells screen readers, while one listens, that the row's item took the focus, or was
// selected or deselected (QAccessible::Focus, SelectionAdd, SelectionRemove).
void NotifyDirectoryListItem(DirectoryListBox* list, int row, QAccessible::Event what);
