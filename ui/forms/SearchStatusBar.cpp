#include "ui/forms/SearchStatusBar.h"

#include <QEvent>

#include "ui/common/DisplayText.h"
#include "ui/common/ElidedLabel.h"
#include "ui/common/LongText.h"
#include "ui/forms/SearchSummary.h"

namespace {

// More characters than the widest screen shows in the status line.
constexpr qsizetype kStatusCharacters = 1000;

}  // namespace

SearchStatusBar::SearchStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName("StatusBar1");
    setSizeGripEnabled(false);
    statusPanel_ = new ElidedLabel(this);
    statusPanel_->setObjectName("StatusPanel");
    statusPanel_->setAccessibleName("Estado");
    addWidget(statusPanel_, 1);
    summaryPanel_ = new ElidedLabel(this);
    summaryPanel_->setObjectName("SummaryPanel");
    summaryPanel_->setAccessibleName("Resumen de la búsqueda");
    summaryPanel_->installEventFilter(this);
    addPermanentWidget(summaryPanel_);
}

QString SearchStatusBar::Status() const {
    return statusPanel_->text();
}

void SearchStatusBar::SetStatus(const QString& text) {
    // A line no screen is wide enough for: laying it out whole would hold
    // the window at every change.
    statusPanel_->SetText(ElidedInMiddle(text, kStatusCharacters));
    // A message that needs reading (a folder that cannot be opened) may not fit.
    statusPanel_->setToolTip(text);
}

QString SearchStatusBar::Summary() const {
    return summaryPanel_->text();
}

void SearchStatusBar::ShowSummary(const SearchOutcome& outcome) {
    summary_ = SearchSummaryText(outcome);
    ShowSummaryText();
    summaryPanel_->setCursor(outcome.unread == 0 ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void SearchStatusBar::ShowProgress(qint64 matches, qint64 files) {
    SetSummary(SearchProgressText(matches, files));
}

void SearchStatusBar::SetSummary(const QString& text) {
    summary_ = text;
    ShowSummaryText();
    summaryPanel_->setCursor(Qt::ArrowCursor);
}

void SearchStatusBar::ShowRowsShown(qint64 shown, qint64 all) {
    rowsShown_ = shown < 0 ? QString()
                           : QStringLiteral("%1 de %2 filas").arg(CountText(shown), CountText(all));
    ShowSummaryText();
}

void SearchStatusBar::ShowSummaryText() {
    const QString separator =
        summary_.isEmpty() || rowsShown_.isEmpty() ? QString() : QStringLiteral(" · ");
    const QString text = summary_ + separator + rowsShown_;
    if (summaryPanel_->text() != text) {
        summaryPanel_->SetText(text);
    }
}

bool SearchStatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == summaryPanel_ && event->type() == QEvent::MouseButtonRelease) {
        emit SummaryClicked();
    }
    return QStatusBar::eventFilter(watched, event);
}
