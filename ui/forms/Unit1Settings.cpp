// What the window remembers between runs (AppSettings): its place, splitters
// and columns, the options, the radius and "Limpia", the filter, the
// exclusions, the recent folders and the past search texts.
#include <QAction>
#include <QCheckBox>
#include <QCompleter>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStringListModel>
#include <exception>

#include "ui/common/UnexpectedError.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/forms/Unit1.h"
#include "ui/results/ResultsGrid.h"
#include "ui/settings/AppSettings.h"

namespace {

// Carries the window's state to and from AppSettings, and keeps the past search texts that the
// text box offers. RestoreSettings and SaveSettings are counterparts: a new setting needs a line
// in both, under the same key, and a default in ShowDefaultSettings. The past texts live in one
// string list model, which the completer reads and which remembering, restoring and resetting all
// rewrite. CreateSearchTextHistory makes that model, so it has to run before any of them.
const QString kMainSplitter = QStringLiteral("main");
const QString kResultsSplitter = QStringLiteral("results");

// Down in the text box, with no list open, offers every past search text.
class OfferPastTexts final : public QObject {
  public:
    // The text box is both the parent and the watched object, so the filter lives exactly as long
    // as the box and nobody needs to keep a pointer to it.
    OfferPastTexts(QLineEdit* field, QCompleter* completer)
        : QObject(field), completer_(completer) {
        field->installEventFilter(this);
    }

  protected:
    // The casts to QKeyEvent hold only because the event type is tested first. Returning true
    // keeps the key from the text box; everything else, such as Down with Shift, goes on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier &&
            !completer_->popup()->isVisible() && completer_->model()->rowCount() > 0) {
            // An empty prefix matches every row; otherwise the list would be narrowed to the texts
            // that begin with the last prefix.
            completer_->setCompletionPrefix(QString());
            completer_->complete();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QCompleter* completer_;
};

QList<QRect> AvailableScreens() {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        screens.append(screen->availableGeometry());
    }
    return screens;
}

// A value that cannot be shown (a folder gone, a list that fails to read)
// leaves the control as it was; the start goes on.
template <typename Apply>
void Tolerating(Apply apply) {
    try {
        // Only exceptions derived from std::exception are swallowed; others still reach the
        // caller.
        apply();
    } catch (const std::exception&) {
    }
}

void RestoreSplitter(QSplitter* splitter, const AppSettings& settings, const QString& name) {
    const QList<int> sizes = settings.SplitterSizes(name, splitter->count());
    // With no sizes to apply, the splitter keeps the ones it has.
    if (!sizes.isEmpty()) {
        splitter->setSizes(sizes);
    }
}

}  // namespace

void TForm1::CreateSearchTextHistory() {
    SearchTextList = new QStringListModel(this);
    auto* completer = new QCompleter(SearchTextList, Edit1);
    completer->setObjectName("SearchTextCompleter");
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The list is ordered by last use, not by alphabet. Declaring it sorted would let the
    // completer search it by halves and miss matches.
    completer->setModelSorting(QCompleter::UnsortedModel);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    Edit1->setCompleter(completer);
    new OfferPastTexts(Edit1, completer);

    Restablecelaconfiguracin1 = new QAction("Restablece la confi&guración", Programa1);
    Restablecelaconfiguracin1->setObjectName("Restablecelaconfiguracin1");
    // Both insertions go directly before Cierra1, so the menu reads: reset, separator, Cierra1.
    // Swapping the two calls would put the separator above the reset command.
    Programa1->insertAction(Cierra1, Restablecelaconfiguracin1);
    Programa1->insertSeparator(Cierra1);
    ConnectReporting(Restablecelaconfiguracin1, &QAction::triggered, this,
                     &TForm1::Restablecelaconfiguracin1Click);
}

QStringList TForm1::SearchTexts() const {
    return SearchTextList->stringList();
}

// Puts the text first in the list, without repeating it: with a, b, c stored, searching c again
// gives c, a, b. The comparison minds case, so "Casa" and "casa" are two entries. Empty and
// overlong texts are not remembered, but they are no error here.
void TForm1::RememberSearchText(const QString& text) {
    if (text.isEmpty() || text.size() > AppSettings::MaxRememberedTextLength) {
        return;
    }
    QStringList texts = SearchTexts();
    texts.removeAll(text);
    texts.prepend(text);
    // The oldest texts are at the end, so those are the ones dropped.
    while (texts.size() > AppSettings::MaxSearchTexts) {
        texts.removeLast();
    }
    SearchTextList->setStringList(texts);
}

// The pointer is kept for the reset command, so the object must stay alive while it is set. With
// null nothing is restored and the window stays as it is.
void TForm1::UseSettings(AppSettings* settings) {
    Settings = settings;
    if (Settings != nullptr) {
        RestoreSettings(*Settings);
    }
}

void TForm1::RestoreSettings(const AppSettings& settings) {
    if (const std::optional<WindowPlacement> placement = settings.Placement(AvailableScreens())) {
        // The normal geometry is set before maximizing, so that leaving the maximized state later
        // brings the window back to this place.
        setGeometry(placement->normal);
        if (placement->maximized) {
            setWindowState(windowState() | Qt::WindowMaximized);
        }
    }
    RestoreSplitter(Splitter1, settings, kMainSplitter);
    RestoreSplitter(Splitter2, settings, kResultsSplitter);
    const QList<int> widths = settings.ColumnWidths();
    for (int col = 0; col < int(widths.size()); ++col) {
        // A width of 0 is what SaveSettings writes for a column the user never sized; such a
        // column is left alone.
        if (widths[col] > 0) {
            StringGrid1->Header()->resizeSection(col, widths[col]);
        }
    }

    Incluyesubcarpetas1->setChecked(settings.Option(SearchOption::Subfolders));
    Ignoramaysculas1->setChecked(settings.Option(SearchOption::IgnoreCase));
    Palabrascompletas1->setChecked(settings.Option(SearchOption::WholeWords));
    Todaslascodificaciones1->setChecked(settings.Option(SearchOption::AllEncodings));
    Omitearchivosbinarios1->setChecked(settings.Option(SearchOption::SkipBinary));
    switch (settings.Pattern()) {
        case engine::PatternKind::Literal:
            Textoliteral1->setChecked(true);
            break;
        case engine::PatternKind::Regex:
            Expresinregular1->setChecked(true);
            break;
        case engine::PatternKind::Bytes:
            Bytesenhexadecimal1->setChecked(true);
            break;
    }
    TrackBar1->setValue(settings.Radius());
    // The caption takes the value back from the slider, which keeps it within its range, so both
    // show the same number even if the stored radius lies outside.
    SetCaption(Label3, "Radio de citas: " + QString::number(TrackBar1->value()));
    CheckBox1->setChecked(settings.ClearsTable());

    // Each value gets its own Tolerating, so one that fails does not keep the next ones from being
    // restored.
    Tolerating([&] { FilterComboBox1->SetTypedMasks(settings.TypedMasks()); });
    Tolerating([&] { FilterComboBox1->ApplyText(settings.Filter()); });
    Tolerating([&] { SetExclusions(settings.Exclusions()); });
    RecentFolderList = settings.RecentFolders();
    FillRecentFoldersMenu();
    SearchTextList->setStringList(settings.SearchTexts());
    // The preview's share of the results column came back with Splitter2.
    if (const std::optional<QString> editor = settings.EditorCommandText()) {
        SetEditorCommandText(*editor);
    }
}

void TForm1::SaveSettings(AppSettings& settings) const {
    const bool maximized = isMaximized();
    // A maximized window's geometry() is the enlarged one. Saving that would lose the size to go
    // back to, so normalGeometry() is taken instead.
    settings.SetPlacement({maximized ? normalGeometry() : geometry(), maximized});
    settings.SetSplitterSizes(kMainSplitter, Splitter1->sizes());
    settings.SetSplitterSizes(kResultsSplitter, Splitter2->sizes());
    QList<int> widths;
    // Only widths the user chose: the others keep fitting the results.
    for (int col = 0; col < AppSettings::ColumnCount; ++col) {
        // Every column gets an entry, since the position in the list tells which column it is:
        // sizing only the second of three to 90 gives 0, 90, 0.
        widths.append(StringGrid1->ColumnSizedByUser(col) ? StringGrid1->ColumnWidth(col) : 0);
    }
    settings.SetColumnWidths(widths);

    settings.SetOption(SearchOption::Subfolders, Incluyesubcarpetas1->isChecked());
    settings.SetOption(SearchOption::IgnoreCase, Ignoramaysculas1->isChecked());
    settings.SetOption(SearchOption::WholeWords, Palabrascompletas1->isChecked());
    settings.SetOption(SearchOption::AllEncodings, Todaslascodificaciones1->isChecked());
    settings.SetOption(SearchOption::SkipBinary, Omitearchivosbinarios1->isChecked());
    settings.SetPattern(ChosenKind());
    settings.SetRadius(TrackBar1->value());
    settings.SetClearsTable(CheckBox1->isChecked());

    const int filter = FilterComboBox1->currentIndex();
    // The index is -1 when no filter is selected, and an empty text is saved then.
    settings.SetFilter(filter >= 0 ? FilterComboBox1->itemText(filter) : QString());
    settings.SetTypedMasks(FilterComboBox1->TypedMasks());
    settings.SetExclusions(Exclusions());
    settings.SetRecentFolders(RecentFolderList);
    settings.SetLastFolder(FileListBox1->Directory());
    settings.SetSearchTexts(SearchTexts());
    // Only a command the user set: the default follows the desktop.
    if (EditorCommandChosen) {
        settings.SetEditorCommandText(EditorCommandText());
    }
}

void TForm1::Restablecelaconfiguracin1Click() {
    // A running search is still using these controls, so the reset is ignored until it ends.
    if (SearchRunning) {
        return;
    }
    ShowDefaultSettings();
    // Without a settings object the window still returns to its defaults; there is just nothing
    // stored to reset.
    if (Settings != nullptr) {
        Settings->Reset();
        Settings->Sync();
    }
    SetStatus("Configuración restablecida");
}

// What a window shows at its first start, the folder shown apart.
void TForm1::ShowDefaultSettings() {
    // The window leaves the maximized or full-screen state first, so that the design geometry is
    // given to a normal window.
    if (isMaximized() || isFullScreen()) {
        showNormal();
    }
    ShowDesignGeometry();
    for (int col = 0; col < AppSettings::ColumnCount; ++col) {
        StringGrid1->Header()->resizeSection(col, StringGrid1->Header()->defaultSectionSize());
    }
    for (QAction* option : {Incluyesubcarpetas1, Ignoramaysculas1, Palabrascompletas1,
                            Todaslascodificaciones1, Omitearchivosbinarios1}) {
        option->setChecked(false);
    }
    Textoliteral1->setChecked(true);
    TrackBar1->setValue(AppSettings::MinRadius);
    SetCaption(Label3, "Radio de citas: " + QString::number(TrackBar1->value()));
    CheckBox1->setChecked(true);
    Tolerating([&] { FilterComboBox1->ApplyText(FilterComboBox1->itemText(0)); });
    FilterComboBox1->SetTypedMasks({});
    Tolerating([&] { SetExclusions(QString()); });
    RecentFolderList.clear();
    FillRecentFoldersMenu();
    SearchTextList->setStringList({});
    // The two fields go together: were EditorCommandChosen left true, the next SaveSettings would
    // store a command the user no longer has chosen.
    EditorCommand1.reset();  // found from the desktop again
    EditorCommandChosen = false;
}
