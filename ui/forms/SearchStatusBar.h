#pragma once
// The main window's status bar. Two panels: the first, stretching, tells what
// a command does ("Estado"); the second, permanent at the right, how the
// search that runs is going, or how the last one ended ("Resumen de la
// búsqueda"). Long texts are elided; the status's whole text is its tooltip. When the
// last search left places unread, the summary shows a pointing hand and a
// click on it asks for their list.

#include <QStatusBar>

class ElidedLabel;
struct SearchOutcome;

class SearchStatusBar final : public QStatusBar {
    Q_OBJECT
  public:
    explicit SearchStatusBar(QWidget* parent);

    QString Status() const;
    void SetStatus(const QString& text);
    QString Summary() const;
    void ShowSummary(const SearchOutcome& outcome);
    // While a search runs: SearchProgressText.
    void ShowProgress(qint64 matches, qint64 files);
    // Any other text for the summary panel; empty clears it.
    void SetSummary(const QString& text);
    // "<N> de <M> filas" after the summary while a filter hides rows; a
    // negative `shown` takes it away.
    void ShowRowsShown(qint64 shown, qint64 all);

  signals:
    // A click on the summary panel.
    void SummaryClicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The summary, then the rows shown while a filter hides some.
    void ShowSummaryText();

    ElidedLabel* statusPanel_ = nullptr;
    ElidedLabel* summaryPanel_ = nullptr;
    QString summary_;    // how the last search ended, or how the one running goes
    QString rowsShown_;  // "N de M filas", or ""
};
