#pragma once
// The main window's status bar. Two panels: the first, stretching, tells what
// a command does ("Estado"); the second, permanent at the right, how the last
// search ended ("Resumen de la búsqueda"). Long texts are elided. When the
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
    // "<N> de <M> filas" after the summary while a filter hides rows; a
    // negative `shown` takes it away.
    void ShowRowsShown(qint64 shown, qint64 all);

  signals:
    // A click on the summary panel.
    void SummaryClicked();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ElidedLabel* statusPanel_ = nullptr;
    ElidedLabel* summaryPanel_ = nullptr;
    QString summary_;    // how the last search ended
    QString rowsShown_;  // " · N de M filas", or ""
};
