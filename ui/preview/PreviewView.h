#pragma once
#include <QPlainTextEdit>
#include <cstdint>

#include "ui/preview/PreviewContent.h"

// The preview's text: read-only, unwrapped, in the desktop's fixed-pitch font, with the
// match highlighted and brought into view, and for text the file's line numbers in a
// margin at its left once they are known.
class PreviewView final : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit PreviewView(QWidget* parent = nullptr);

    void Show(const preview::PreviewContent& content);
    // The number of the first line shown, once counted; 0 hides the numbers.
    void SetFirstLineNumber(std::int64_t number);
    std::int64_t FirstLineNumber() const { return firstLineNumber_; }
    // The margin's width in pixels: 0 while it shows no numbers.
    int MarginWidth() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    class Margin;
    void PaintMargin(QPaintEvent* event);
    void UpdateMargin();

    Margin* margin_;
    std::int64_t firstLineNumber_ = 0;
};
