// The main window's layouts. Every design size and gap is scaled by the desktop's
// font (DesignScale.h), so that at its design size the window shows each control
// where the design puts it. Larger, the text box takes the extra width, the results
// table the extra width and height, the two lists share the extra height, and the
// rows below the lists and the table keep to the bottom edge.
#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <algorithm>

#include "ui/common/DesignLayout.h"
#include "ui/common/DesignScale.h"
#include "ui/common/RoomySplitter.h"
#include "ui/forms/FileSelectionColumn.h"
#include "ui/forms/ResultsViewControls.h"
#include "ui/forms/Unit1.h"
#include "ui/results/ResultsGrid.h"

namespace {

// The design's client area, its status bar, and the gaps around the controls, in
// design pixels.
constexpr int kClientWidth = 626;
constexpr int kStatusBarHeight = 19;
constexpr int kLeftMargin = 8;
constexpr int kRightMargin = 9;
constexpr int kBottomMargin = 5;
constexpr int kSplitterWidth = 7;  // between the column and the table
constexpr int kRowGap = 7;         // above the rows at the bottom
// The folder column's width, where the window has room beyond its smallest:
// ordinary folder names, or its share of the width, whichever is larger.
constexpr int kFolderNameCharacters = 24;
constexpr double kFolderColumnShare = 0.2;

}  // namespace

void TForm1::LayOutComponents() {
    QWidget* client = centralWidget();
    QBoxLayout* rows = TightColumn(client);
    rows->setContentsMargins(0, 0, 0, DesignPx(kBottomMargin));
    Bevel1->setFixedHeight(std::max(1, DesignPx(2)));
    rows->addWidget(Bevel1);
    rows->addSpacing(DesignPx(8) - Bevel1->height());
    rows->addWidget(TextRow());
    rows->addSpacing(DesignPx(8));

    auto* columnSplitter = new RoomySplitter(Qt::Horizontal, client);
    Splitter1 = columnSplitter;
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(DesignPx(kSplitterWidth));
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(FileSelectionColumn1);
    Splitter1->addWidget(ResultsPane());
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    columnSplitter->KeepFirstPaneShare(kFolderNameCharacters *
                                       FileSelectionColumn1->fontMetrics().averageCharWidth());
    QBoxLayout* middle = TightRow();
    middle->setContentsMargins(DesignPx(kLeftMargin), 0, DesignPx(kRightMargin), 0);
    middle->addWidget(Splitter1);
    rows->addLayout(middle, 1);

    StatusBar1->setMinimumHeight(DesignPx(kStatusBarHeight));
    ShowDesignGeometry();
}

void TForm1::ShowDesignGeometry() {
    // The design size, which the controls' design sizes and gaps add up to, is
    // the smallest; the window opens at about two thirds of the screen.
    const QSize smallest = minimumSizeHint();
    const QRect frame = screen() != nullptr
                            ? FirstStartGeometry(screen()->availableGeometry(), smallest)
                            : QRect(QPoint(DesignPx(89), DesignPx(94)), smallest);
    const int splitterWidth = frame.width() - DesignPx(kLeftMargin + kRightMargin);
    const int column =
        static_cast<RoomySplitter*>(Splitter1)->FirstPaneWidth(splitterWidth, kFolderColumnShare);
    Splitter1->setSizes({column, splitterWidth - Splitter1->handleWidth() - column});
    move(frame.topLeft());
    resize(frame.size());
}

// "Texto:", the text box, which takes the extra width, and the character count.
QWidget* TForm1::TextRow() {
    auto* row = new QWidget(centralWidget());
    QBoxLayout* layout = TightRow(row);
    layout->setContentsMargins(DesignPx(kLeftMargin), 0, DesignPx(kRightMargin), 0);
    Label1->setMinimumWidth(DesignPx(56 - kLeftMargin));
    layout->addWidget(Label1);
    SetDesignSize(Edit1, 449, 24);
    layout->addWidget(Edit1, 1);
    layout->addSpacing(DesignPx(523 - 505));
    // Room for a count of three digits, so that typing rarely moves the text box.
    Label2->setMinimumWidth(
        std::max(DesignPx(kClientWidth - kRightMargin - 523),
                 Label2->fontMetrics().horizontalAdvance(QStringLiteral("Caracteres: 000"))));
    layout->addWidget(Label2);
    return row;
}

// The filter row, the results table in its own splitter, which takes the extra
// room, and below it "Limpia", the radius and "Detiene".
QWidget* TForm1::ResultsPane() {
    auto* pane = new QWidget(Splitter1);
    pane->setObjectName("ResultsPane");
    QBoxLayout* layout = TightColumn(pane);
    ResultsView1->Row()->setParent(pane);
    layout->addWidget(ResultsView1->Row());
    Splitter2 = new RoomySplitter(Qt::Vertical, pane);
    Splitter2->setObjectName("Splitter2");
    Splitter2->setChildrenCollapsible(false);
    StringGrid1->setMinimumHeight(DesignPx(297));
    Splitter2->addWidget(StringGrid1);
    layout->addWidget(Splitter2, 1);
    layout->addSpacing(DesignPx(kRowGap));

    QBoxLayout* row = TightRow();
    row->addSpacing(DesignPx(176 - 160));
    SetDesignSize(CheckBox1, 65, 17);
    row->addWidget(CheckBox1, 0, Qt::AlignTop);
    row->addSpacing(DesignPx(256 - 241));
    // As wide as its widest caption, so that the track bar never moves.
    Label3->setMinimumWidth(std::max(DesignPx(107), Label3->fontMetrics().horizontalAdvance(
                                                        QStringLiteral("Radio de citas: 50"))));
    row->addWidget(Label3, 0, Qt::AlignTop);
    row->addSpacing(DesignPx(368 - 363));
    SetDesignSize(TrackBar1, 65, 25);
    TrackBar1->setMaximumWidth(TrackBar1->minimumWidth());
    row->addWidget(TrackBar1);
    row->addSpacing(DesignPx(448 - 433));
    SetDesignSize(Button3, 153, 25);
    Button3->setMaximumWidth(Button3->minimumWidth());
    row->addWidget(Button3);
    row->addSpacing(DesignPx(617 - 601));
    row->addStretch(1);
    layout->addLayout(row);
    return pane;
}
