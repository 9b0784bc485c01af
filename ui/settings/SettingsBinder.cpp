/*
 * Copies values between an AppSettings object and the window's controls, in both directions.
 * UseSettings keeps the pointer and runs RestoreSettings at once, WriteBack runs SaveSettings and
 * then syncs, and a confirmed reset puts the defaults in the controls before it clears the store.
 * Past searches live in past_, and searchTexts_ is a copy of their texts that the completer reads,
 * rebuilt by ShowPastSearches. A text picked there goes through CheckKindOf, which looks it up in
 * past_, so the two must be changed together.
 */
#include "ui/settings/SettingsBinder.h"

#include <QAction>
#include <QCheckBox>
#include <QCompleter>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStandardItemModel>
#include <algorithm>
#include <exception>

#include "ui/common/UnexpectedError.h"
#include "ui/filesel/FileListBox.h"
#include "ui/filesel/FilterComboBox.h"
#include "ui/filesel/FolderNavigator.h"
#include "ui/preview/PreviewController.h"
#include "ui/results/ResultsGrid.h"

namespace {

// SaveSettings and RestoreSettings must pass the same name for a splitter, or its saved sizes are
// not found again.
const QString kMainSplitter = QStringLiteral("main");
const QString kResultsSplitter = QStringLiteral("results");

// Down in the text box, with no list open, offers every past search text.
class OfferPastTexts final : public QObject {
  public:
    // The field is the parent, so the filter lives as long as the box it watches and nobody has to
    // keep a pointer to it.
    OfferPastTexts(QLineEdit* field, QCompleter* completer)
        : QObject(field), completer_(completer) {
        field->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // With the list already open, Down must reach it to move the selection, so the key is left
        // alone. It is also left alone when there are no past texts to offer.
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier &&
            !completer_->popup()->isVisible() && completer_->model()->rowCount() > 0) {
            // An empty prefix matches every row; otherwise the completer would filter by the
            // prefix it was last given.
            completer_->setCompletionPrefix(QString());
            completer_->complete();
            // The key is consumed here, so the text box does not handle the same Down again.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QCompleter* completer_;
};

// The areas leave out what the desktop reserves, such as task bars. They are read at each call,
// since screens may have changed since the placement was saved.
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
    // Exceptions not derived from std::exception still pass through.
    try {
        apply();
    } catch (const std::exception&) {
    }
}

void RestoreSplitter(QSplitter* splitter, const AppSettings& settings, const QString& name) {
    const QList<int> sizes = settings.SplitterSizes(name, splitter->count());
    // An empty list means no usable sizes, and the splitter keeps the ones it has.
    if (!sizes.isEmpty()) {
        splitter->setSizes(sizes);
    }
}

}  // namespace

// The host is kept by reference and must outlive this object; the controls are copied, but only as
// pointers. The completer and its key filter belong to the text box, the model to this object.
SettingsBinder::SettingsBinder(SettingsHost& host, const SettingsControls& controls,
                               QObject* parent)
    : QObject(parent),
      host_(host),
      controls_(controls),
      searchTexts_(new QStandardItemModel(this)) {
    // Captures the window alone, not this object, so a replacement can be assigned at any time
    // without touching other state.
    ConfirmReset = [window = controls.window] {
        QMessageBox box(QMessageBox::Question, "Restablece la configuración", ResetQuestion(),
                        QMessageBox::NoButton, window);
        box.setObjectName("ConfirmReset");
        box.setTextFormat(Qt::PlainText);
        QPushButton* reset = box.addButton("Restablece", QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton("Cancelar", QMessageBox::RejectRole);
        // Enter pressed without reading must not clear anything, so the default is the button that
        // cancels.
        box.setDefaultButton(cancel);
        box.exec();
        // Escape or closing the box counts as a refusal, because only the accepting button
        // compares equal.
        return box.clickedButton() == reset;
    };
    QLineEdit* field = controls_.searchText;
    auto* completer = new QCompleter(searchTexts_, field);
    completer->setObjectName("SearchTextCompleter");
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // The rows stand newest first. Declaring them sorted would let the completer search them as an
    // ordered list and miss matches.
    completer->setModelSorting(QCompleter::UnsortedModel);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    field->setCompleter(completer);
    new OfferPastTexts(field, completer);
    // Moving through the list with the arrow keys already changes the checked kind, before a text
    // is picked.
    connect(completer, QOverload<const QString&>::of(&QCompleter::highlighted), this,
            &SettingsBinder::CheckKindOf);
    // By the text the box holds once a text is picked: with Enter, the completer
    // reports a row it held before the search that Enter started reordered it.
    connect(completer, QOverload<const QString&>::of(&QCompleter::activated), this,
            [this, field] { CheckKindOf(field->text()); });
    ConnectReporting(controls_.resetItem, &QAction::triggered, this,
                     &SettingsBinder::Restablecelaconfiguracin1Click);
}

QStringList SettingsBinder::SearchTexts() const {
    QStringList texts;
    for (const PastSearch& search : past_) {
        texts.append(search.text);
    }
    return texts;
}

// Replaces the list and its model together. The argument may be past_ itself, as in the queued
// call from RememberSearchText, and assigning it to itself changes nothing.
void SettingsBinder::ShowPastSearches(const QList<PastSearch>& searches) {
    past_ = searches;
    searchTexts_->clear();
    for (const PastSearch& search : past_) {
        auto* item = new QStandardItem(search.text);
        // Keeps the list's view from opening an editor on a past text.
        item->setEditable(false);
        searchTexts_->appendRow(item);
    }
}

void SettingsBinder::RememberSearchText(const QString& text) {
    // A text over the limit is skipped whole, not cut, since a shortened one would search for
    // something else.
    if (text.isEmpty() || text.size() > AppSettings::MaxRememberedTextLength) {
        return;
    }
    QList<PastSearch> searches = past_;
    // Searching a text again moves it to the front instead of adding it twice: with "a", "b", "c"
    // kept, searching "b" gives "b", "a", "c", and "b" takes the kind checked now. The comparison
    // is case-sensitive, so "Casa" and "casa" are two entries.
    searches.removeIf([&](const PastSearch& search) { return search.text == text; });
    searches.prepend({text, ChosenKind()});
    // The newest is at the front, so cutting the end drops the oldest.
    if (searches.size() > AppSettings::MaxSearchTexts) {
        searches.resize(AppSettings::MaxSearchTexts);
    }
    // Enter on a text of the open list searches it from within the completer's
    // handling of that key, which then completes the row it holds: the list is
    // then reordered once that handling is over, not under it.
    if (controls_.searchText->completer()->popup()->isVisible()) {
        // past_ is updated at once, so that a save or a lookup before the queued call runs already
        // sees the new search; only the model waits.
        past_ = searches;
        QMetaObject::invokeMethod(
            this, [this] { ShowPastSearches(past_); }, Qt::QueuedConnection);
    } else {
        ShowPastSearches(searches);
    }
}

// A text moved onto in the list, or picked from it, brings its kind with it,
// so that Enter searches it as it was searched before.
void SettingsBinder::CheckKindOf(const QString& picked) {
    // Texts in past_ are matched exactly. One that is not there leaves the checked kind as it is.
    const auto found = std::find_if(past_.begin(), past_.end(), [&](const PastSearch& search) {
        return search.text == picked;
    });
    if (found == past_.end()) {
        return;
    }
    // Only checks the matching action and unchecks none, so the actions must exclude one another
    // by themselves.
    for (const auto& [kind, item] : controls_.kinds) {
        if (kind == found->kind) {
            item->setChecked(true);
        }
    }
}

// The settings are not owned and must stay alive while in use. Null detaches them: WriteBack then
// does nothing, and a reset changes the window alone.
void SettingsBinder::UseSettings(AppSettings* settings) {
    settings_ = settings;
    if (settings_ != nullptr) {
        RestoreSettings(*settings_);
    }
}

void SettingsBinder::RestoreSettings(const AppSettings& settings) {
    QMainWindow* window = controls_.window;
    if (const std::optional<WindowPlacement> placement = settings.Placement(AvailableScreens())) {
        // The normal geometry goes in before the maximized state, so that leaving that state later
        // brings the window back to this size and place.
        window->setGeometry(placement->normal);
        if (placement->maximized) {
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
        }
    }
    RestoreSplitter(controls_.mainSplitter, settings, kMainSplitter);
    RestoreSplitter(controls_.resultsSplitter, settings, kResultsSplitter);
    const QList<int> widths = settings.ColumnWidths();
    for (int col = 0; col < int(widths.size()); ++col) {
        // SaveSettings writes 0 for a column the user never sized. Saved widths of 0, 120, 0
        // resize column 1 to 120 and leave columns 0 and 2 alone.
        if (widths[col] > 0) {
            controls_.grid->Header()->resizeSection(col, widths[col]);
        }
    }

    for (const auto& [option, item] : controls_.options) {
        item->setChecked(settings.Option(option));
    }
    for (const auto& [kind, item] : controls_.kinds) {
        if (kind == settings.Pattern()) {
            item->setChecked(true);
        }
    }
    ShowRadius(settings.Radius());
    controls_.clearsTable->setChecked(settings.ClearsTable());
    if (controls_.previewItem != nullptr) {
        controls_.previewItem->setChecked(settings.PreviewShown());
    }

    FilterComboBox* filter = controls_.filter;
    // Each value has its own guard, so one that throws does not keep the next from being restored.
    // The settings are read inside the guard too, which covers a failure in reading.
    Tolerating([&] { filter->SetTypedMasks(settings.TypedMasks()); });
    Tolerating([&] { filter->ApplyText(settings.Filter()); });
    Tolerating([&] { host_.SetExclusions(settings.Exclusions()); });
    Tolerating([&] { host_.SetLimits(settings.Limits()); });
    controls_.folders->SetRecentFolders(settings.RecentFolders());
    ShowPastSearches(settings.PastSearches());
    // The preview's share of the results column came back with its splitter.
    if (const std::optional<QString> editor = settings.EditorCommandText()) {
        controls_.preview->SetEditorCommandText(*editor);
    }
}

void SettingsBinder::SaveSettings(AppSettings& settings) const {
    const QMainWindow* window = controls_.window;
    const bool maximized = window->isMaximized();
    // While maximized, geometry() is the maximized size; storing it would lose the size to return
    // to.
    settings.SetPlacement({maximized ? window->normalGeometry() : window->geometry(), maximized});
    settings.SetSplitterSizes(kMainSplitter, controls_.mainSplitter->sizes());
    settings.SetSplitterSizes(kResultsSplitter, controls_.resultsSplitter->sizes());
    QList<int> widths;
    // Only widths the user chose: the others keep fitting the results.
    for (int col = 0; col < AppSettings::ColumnCount; ++col) {
        widths.append(controls_.grid->ColumnSizedByUser(col) ? controls_.grid->ColumnWidth(col)
                                                             : 0);
    }
    settings.SetColumnWidths(widths);

    for (const auto& [option, item] : controls_.options) {
        settings.SetOption(option, item->isChecked());
    }
    settings.SetPattern(ChosenKind());
    settings.SetRadius(controls_.radius->value());
    settings.SetClearsTable(controls_.clearsTable->isChecked());
    if (controls_.previewItem != nullptr) {
        settings.SetPreviewShown(controls_.previewItem->isChecked());
    }

    const FilterComboBox* filter = controls_.filter;
    const int entry = filter->currentIndex();
    // No current entry (index -1) is stored as an empty filter text.
    settings.SetFilter(entry >= 0 ? filter->itemText(entry) : QString());
    settings.SetTypedMasks(filter->TypedMasks());
    settings.SetExclusions(host_.Exclusions());
    settings.SetLimits(host_.Limits());
    settings.SetRecentFolders(controls_.folders->RecentFolders());
    // Saved here but not applied by RestoreSettings.
    settings.SetLastFolder(controls_.files->Directory());
    settings.SetPastSearches(PastSearches());
    // Only a command the user set: the default follows the desktop.
    if (controls_.preview->EditorCommandChosen()) {
        settings.SetEditorCommandText(controls_.preview->EditorCommandText());
    }
}

// Does nothing until settings are in use, so a window without them can close the same way.
void SettingsBinder::WriteBack() {
    if (settings_ != nullptr) {
        SaveSettings(*settings_);
        settings_->Sync();
    }
}

QString ResetQuestion() {
    return "¿Restablecer la configuración?\n"
           "Se borran las opciones de búsqueda, el radio de citas, los tipos de archivo "
           "escritos, las exclusiones, los límites de tamaño y fecha, las carpetas recientes, los "
           "textos buscados, el "
           "editor elegido y el tamaño y la posición de la ventana.";
}

void SettingsBinder::Restablecelaconfiguracin1Click() {
    // The search is tested first, so no question appears while one runs. An empty ConfirmReset
    // counts as a yes, and the test also avoids calling an empty function, which would throw.
    if (host_.Searching() || (ConfirmReset && !ConfirmReset())) {
        return;
    }
    // The controls must go back as well as the store: otherwise the next WriteBack would save the
    // old values again.
    ShowDefaultSettings();
    if (settings_ != nullptr) {
        settings_->Reset();
        settings_->Sync();
    }
    host_.SetStatus("Configuración restablecida");
}

void SettingsBinder::ShowDefaultSettings() {
    QMainWindow* window = controls_.window;
    // A maximized or full-screen window has to leave that state before the design geometry can
    // show.
    if (window->isMaximized() || window->isFullScreen()) {
        window->showNormal();
    }
    host_.ShowDesignGeometry();
    QHeaderView* header = controls_.grid->Header();
    for (int col = 0; col < AppSettings::ColumnCount; ++col) {
        header->resizeSection(col, header->defaultSectionSize());
    }
    for (const auto& [option, item] : controls_.options) {
        item->setChecked(DefaultOption(option));
    }
    // The first kind is the default, so the list of kinds must not be empty.
    controls_.kinds.front().second->setChecked(true);
    ShowRadius(AppSettings::MinRadius);
    controls_.clearsTable->setChecked(true);
    if (controls_.previewItem != nullptr) {
        controls_.previewItem->setChecked(false);
    }
    FilterComboBox* filter = controls_.filter;
    // The first entry of the box serves as the default filter.
    Tolerating([&] { filter->ApplyText(filter->itemText(0)); });
    filter->SetTypedMasks({});
    Tolerating([&] { host_.SetExclusions(QString()); });
    Tolerating([&] { host_.SetLimits({}); });
    controls_.folders->SetRecentFolders({});
    ShowPastSearches({});
    controls_.preview->ForgetEditorCommand();  // found from the desktop again
}

QString RadiusCaption(int radius) {
    return "Radio de &citas: " + QString::number(radius);
}

void SettingsBinder::ShowRadius(int radius) {
    controls_.radius->setValue(radius);
    // The slider clamps to its own range, so the caption is built from the value it took: on a
    // slider ending at 20, a radius of 50 is shown as 20.
    controls_.radiusCaption->setText(RadiusCaption(controls_.radius->value()));
}

PatternKind SettingsBinder::ChosenKind() const {
    for (const auto& [kind, item] : controls_.kinds) {
        if (item->isChecked()) {
            return kind;
        }
    }
    // Reached when no kind is checked, so callers get a usable kind in any case.
    return PatternKind::Literal;
}
