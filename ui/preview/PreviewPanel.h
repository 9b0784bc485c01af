#pragma once
// The panel that shows the selected match in its file: a line that names the file and
// says where the match is (line and column, or that the lines are being counted), in which
// encoding, and whether the file changed since the search; below it the lines or bytes around the
// match (PreviewView), as many on each side as the view's height shows, so that the text
// fills it wherever the match stands; a resize that changes that number reads them again.
// The text appears at once; a line number that takes counting follows from the line
// locator when it is ready.

#include <QWidget>
#include <optional>

#include "ui/preview/LineLocator.h"
#include "ui/preview/PreviewContent.h"

class QLabel;
class PreviewView;

class PreviewPanel final : public QWidget {
    Q_OBJECT
  public:
    // The locator may be shared with the quotes' tooltips, so that both use one index
    // per file; without one, the panel has its own.
    explicit PreviewPanel(preview::LineLocator* locator = nullptr, QWidget* parent = nullptr);

    // Reads around the match and shows it; a count the last match asked for is dropped.
    void ShowMatch(const preview::PreviewRequest& request);
    // Shows nothing, as when no match is selected.
    void Clear();
    // Says that the text is being prepared: a copy of a member or of a
    // document's text, made before the match can be shown.
    void ShowPreparing();

    const preview::PreviewContent& Content() const { return content_; }
    // What the header line says.
    QString HeaderText() const;
    // The header's first part: the shown match's file name; its tooltip has the
    // whole path. Empty when no match is shown.
    QString FileText() const;
    PreviewView* View() const { return view_; }
    // Lines asked for on each side of the match: as many as the view's height shows,
    // and never fewer than preview::ContextLines.
    int ContextLinesThatFit() const;
    preview::LineLocator* Locator() const { return locator_; }

  signals:
    // The match's line and column arrived from a count on the worker thread.
    void LineCounted();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowHeader();
    void ShowFile(const QByteArray& path);
    void Counted(quint64 ticket, preview::LineColumn where);

    preview::LineLocator* locator_;
    QLabel* file_;
    QLabel* header_;
    PreviewView* view_;
    preview::PreviewContent content_;
    // The match shown, read again when the panel's height changes the lines that fit.
    std::optional<preview::PreviewRequest> request_;
    engine::Encoding encoding_ = engine::Encoding::Utf8;
    quint64 ticket_ = 0;
    bool counting_ = false;
};
