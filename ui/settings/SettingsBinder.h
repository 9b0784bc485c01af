#pragma once
// What the window remembers between runs, bound to its controls: the window's
// place, its splitters and columns, the options and the kind of pattern, the
// radius and "Limpia", the filter and the typed masks, the exclusions, the
// size and date limits, the recent folders, the folder shown, the editor command and the past
// search texts with the kind each was searched as, which the text box offers: a text picked from
// its list brings its kind back. Values are read into the controls once (UseSettings), written back
// when the window closes (WriteBack), and set back to their defaults by "Restablece la
// configuración". The window creates the controls; this reaches the window itself only through
// SettingsHost.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

#include "ui/settings/AppSettings.h"

// The radius label's caption, "Radio de citas: N", with its access key.
QString RadiusCaption(int radius);

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QSlider;
class QSplitter;
class QStandardItemModel;
class FileListBox;
class FilterComboBox;
class FolderNavigator;
class PreviewController;
class ResultsGrid;

// What the settings need of the window beyond its controls.
class SettingsHost {
  public:
    virtual ~SettingsHost() = default;
    // Nothing is reset while a search runs.
    virtual bool Searching() const = 0;
    virtual void SetStatus(const QString& text) = 0;
    // The window and its splitters where they stand at the first start.
    virtual void ShowDesignGeometry() = 0;
    // The names left out of the file list and of walks, as typed.
    virtual QString Exclusions() const = 0;
    virtual void SetExclusions(const QString& exclusions) = 0;
    // "Tamaño y fecha...": the files listed and searched by size and date.
    virtual SizeDateLimits Limits() const = 0;
    virtual void SetLimits(const SizeDateLimits& limits) = 0;
};

// The controls whose values are remembered, and the parts that keep the rest.
struct SettingsControls {
    QMainWindow* window = nullptr;
    QSplitter* mainSplitter = nullptr;     // the file selection | the results
    QSplitter* resultsSplitter = nullptr;  // the table above the preview
    ResultsGrid* grid = nullptr;
    // The checkable options of "Opciones", each with the option it sets.
    QList<std::pair<SearchOption, QAction*>> options;
    // The kinds of pattern, one of them checked; the first is the default.
    QList<std::pair<PatternKind, QAction*>> kinds;
    QSlider* radius = nullptr;
    QLabel* radiusCaption = nullptr;
    QCheckBox* clearsTable = nullptr;  // "Limpia"
    FilterComboBox* filter = nullptr;
    FileListBox* files = nullptr;          // the folder shown
    QLineEdit* searchText = nullptr;       // offers the past search texts
    QAction* resetItem = nullptr;          // "Restablece la configuración"
    FolderNavigator* folders = nullptr;    // the recent folders
    PreviewController* preview = nullptr;  // the editor command
    QAction* previewItem = nullptr;        // "Vista previa": shown or not
};

// What "Restablece la configuración" asks before it clears anything.
QString ResetQuestion();

class SettingsBinder final : public QObject {
    Q_OBJECT

  public:
    SettingsBinder(SettingsHost& host, const SettingsControls& controls, QObject* parent);

    // Shows what `settings` holds, value by value over the defaults, and
    // writes back into it at WriteBack. No settings are read or written until
    // this is called.
    void UseSettings(AppSettings* settings);
    void RestoreSettings(const AppSettings& settings);
    void SaveSettings(AppSettings& settings) const;
    // Writes the window's values into the settings in use, and those to their file.
    void WriteBack();
    // "Restablece la configuración": once confirmed (ConfirmReset), every
    // remembered value back to its default, in the window and in the settings.
    void Restablecelaconfiguracin1Click();
    // Asks first, naming what a reset clears (ResetQuestion); true to go on.
    // Tests replace it; the default is a question box, "Cancelar" its default.
    std::function<bool()> ConfirmReset;

    // Past search texts, newest first, which the text box offers.
    QStringList SearchTexts() const;
    // The same with the kind each was searched as.
    QList<PastSearch> PastSearches() const { return past_; }
    // The newest search text, with the kind of pattern checked now; one too
    // long to keep is not remembered.
    void RememberSearchText(const QString& text);

  private:
    // What a window shows at its first start, the folder shown apart.
    void ShowDefaultSettings();
    void ShowRadius(int radius);
    PatternKind ChosenKind() const;
    void ShowPastSearches(const QList<PastSearch>& searches);
    // A past text moved onto or picked in the text box's list: its kind is checked again.
    void CheckKindOf(const QString& picked);

    SettingsHost& host_;
    SettingsControls controls_;
    // What the window remembers; none until UseSettings.
    AppSettings* settings_ = nullptr;
    // Newest first; the text box's list shows their texts.
    QList<PastSearch> past_;
    QStandardItemModel* searchTexts_ = nullptr;
};
