#include "ui/results/ResultsText.h"

#include <algorithm>

#include "ui/common/DisplayText.h"
#include "ui/results/ResultsModel.h"

namespace {

// The cells of match rows read in order; a file's path is decoded once.
class MatchRowText {
  public:
    explicit MatchRowText(const ResultsModel& model) : model_(model) {}

    bool Read(qint64 gridRow) {
        gridRow_ = gridRow;
        return model_.ReadMatch(gridRow, match_);
    }

    QString Cell(int col) {
        if (const QString* typed = model_.TypedText(col, gridRow_)) {
            return *typed;
        }
        switch (col) {
            case 0:
                if (shownPathRow_ != match_.fileGridRow) {
                    shownPathRow_ = match_.fileGridRow;
                    shownPath_ = PathDisplayText(match_.path);
                }
                return shownPath_;
            case 1:
                return QString::number(match_.position);
            case 2:
                return QuoteDisplayText(match_.quote, match_.encoding, match_.shape);
            default:
                return match_.fileGridRow < 0 ? QString() : QString::number(match_.size);
        }
    }

  private:
    const ResultsModel& model_;
    ResultsModel::Match match_;
    qint64 gridRow_ = 0;
    qint64 shownPathRow_ = -1;
    QString shownPath_;
};

}  // namespace

QString RangeText(const ResultsModel& model, int firstCol, int lastCol, qint64 firstRow,
                  qint64 lastRow) {
    firstCol = std::max(firstCol, 0);
    lastCol = std::min(lastCol, ResultsModel::kColumnCount - 1);
    lastRow = std::min(lastRow, model.GridRowCount() - 1);
    MatchRowText rows(model);
    QString text;
    for (qint64 gridRow = std::max<qint64>(firstRow, 1); gridRow <= lastRow; ++gridRow) {
        if (!rows.Read(gridRow)) {
            continue;
        }
        for (int col = firstCol; col <= lastCol; ++col) {
            text += rows.Cell(col);
            text += col < lastCol ? QLatin1Char('\t') : QLatin1Char('\n');
        }
    }
    return text;
}

QString AllMatchesText(const ResultsModel& model) {
    return RangeText(model, 0, ResultsModel::kColumnCount - 1, 1, model.GridRowCount() - 1);
}
