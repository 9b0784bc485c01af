#pragma once
// What the window remembers from one run to the next, in an INI file through QSettings:
// the window's place, its splitters and columns, the search options and the kind of
// pattern, the radius and "Limpia", the filter and the typed masks, the exclusions, the
// size and date limits, the folders shown, the editor command and the past search texts.
//
// The file may be old, edited by hand or broken. Every value is checked as it is read,
// and a value that is missing or makes no sense (a negative width, an unknown kind of
// pattern, a window off every screen) gives that value's default alone; nothing read
// here throws or stops the program. Values are written as they are set and reach the file
// at Sync, or when the object is destroyed.
//
// Tests and the probe name a scratch file of their own, never the user's.

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "engine/Engine.h"
#include "ui/filesel/SizeDateLimits.h"

// The kinds of search pattern are the engine's: "Texto literal", "Expresión
// regular", "Bytes en hexadecimal".
using engine::PatternKind;

// The search options the "Opciones" menu ticks, each off at first but Inside.
enum class SearchOption : std::uint8_t {
    Subfolders,    // "Incluye subcarpetas"
    IgnoreCase,    // "Ignora mayúsculas"
    WholeWords,    // "Palabras completas"
    AllEncodings,  // "Todas las codificaciones"
    SkipBinary,    // "Omite archivos binarios"
    Inside,        // "Busca dentro de documentos y comprimidos"
    SkipHidden,    // "Omite ocultos": names starting with '.'
    Preview,       // "Vista previa": the panel under the grid shown
};

// What an option is before anyone ticked it.
constexpr bool DefaultOption(SearchOption option) {
    return option == SearchOption::Inside;
}

// Where the window was: its geometry when not maximized (the frame left out) and
// whether it was maximized.
struct WindowPlacement {
    QRect normal;
    bool maximized = false;

    bool operator==(const WindowPlacement&) const = default;
};

// A past search text and the kind of pattern it was searched as.
struct PastSearch {
    QString text;
    PatternKind kind = PatternKind::Literal;

    bool operator==(const PastSearch&) const = default;
};

class AppSettings {
  public:
    static constexpr int MaxRecentFolders = 10;
    static constexpr int MaxSearchTexts = 20;
    static constexpr int MaxTypedMasks = 10;
    // Longer search texts are not remembered: they would swell the file.
    static constexpr qsizetype MaxRememberedTextLength = 4096;
    static constexpr int MinRadius = 10;
    static constexpr int MaxRadius = 50;
    static constexpr int ColumnCount = 4;
    // The environment variable that names another settings file, for scripts that must
    // leave the user's alone.
    static constexpr const char* FileVariable = "TIVOZA_SETTINGS";

    // The file the program uses: $TIVOZA_SETTINGS when set; on Windows, tivoza.ini
    // beside the program when it exists (portable use); else "tivoza/tivoza.conf" in
    // the user's configuration folder.
    static QString DefaultFile();

    explicit AppSettings(const QString& file = DefaultFile());
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    QString FileName() const { return file_.fileName(); }
    // Writes what was set; NoError when the file could be written (or nothing changed).
    QSettings::Status Sync();
    // Every value back to its default ("Restablece la configuración").
    void Reset();

    // Nothing when none was kept or it would be off every screen: a geometry of a usable
    // size whose top edge, where the title bar is, lies on one of the screens' available
    // areas given, with enough of the window on that screen to grab.
    std::optional<WindowPlacement> Placement(const QList<QRect>& screens) const;
    void SetPlacement(const WindowPlacement& placement);
    // The sizes of a splitter's parts, by the splitter's name; empty when none were kept,
    // their number is not `parts`, or any is negative.
    QList<int> SplitterSizes(const QString& splitter, int parts) const;
    void SetSplitterSizes(const QString& splitter, const QList<int>& sizes);
    // ColumnCount widths in pixels, each 0 where none was kept or it makes no sense.
    QList<int> ColumnWidths() const;
    void SetColumnWidths(const QList<int>& widths);

    bool Option(SearchOption option) const;
    void SetOption(SearchOption option, bool on);
    PatternKind Pattern() const;  // Literal at first
    void SetPattern(PatternKind kind);
    int Radius() const;  // MinRadius at first
    void SetRadius(int radius);
    bool ClearsTable() const;  // "Limpia": true at first
    void SetClearsTable(bool clears);
    bool PreviewShown() const;  // "Vista previa": false at first
    void SetPreviewShown(bool shown);

    // The filter box's text: an entry's name, or a typed list of masks; "Todos" at first.
    QString Filter() const;
    void SetFilter(const QString& filter);
    // Typed lists of masks, newest first, at most MaxTypedMasks; none at first.
    QStringList TypedMasks() const;
    void SetTypedMasks(const QStringList& lists);
    // The names to exclude (Exclusions.h); empty at first.
    QString Exclusions() const;
    void SetExclusions(const QString& exclusions);
    // "Tamaño y fecha...": each bound alone, none at first; a size that is no
    // whole number of bytes, or a day that is none, is no bound.
    SizeDateLimits Limits() const;
    void SetLimits(const SizeDateLimits& limits);

    // Folders as their exact bytes, newest first, at most MaxRecentFolders, each
    // absolute. Whether each still exists is for the caller to find out.
    QList<QByteArray> RecentFolders() const;
    // Puts the folder first, once.
    void AddRecentFolder(const QByteArray& folder);
    // The whole list, newest first, kept as RecentFolders reads it.
    void SetRecentFolders(const QList<QByteArray>& folders);
    // The last folder the window showed; empty when none was kept.
    QByteArray LastFolder() const;
    void SetLastFolder(const QByteArray& folder);

    // The editor command as the user set it, nothing until set (the default is then
    // found from the desktop); empty stands for the desktop's opener. A command that no
    // longer splits into words counts as never set.
    std::optional<QString> EditorCommandText() const;
    void SetEditorCommandText(const QString& command);

    // Past searches, newest first, at most MaxSearchTexts, none empty, each text once.
    // Kept as two lists, the texts and their kinds' names by position, so that a file
    // written before the kinds were kept reads as it did: a text without a kind (or
    // with an unknown one) was searched as text.
    QList<PastSearch> PastSearches() const;
    // Their texts alone.
    QStringList SearchTexts() const;
    // Puts the text first, once, with its kind; an empty or overlong text is not kept.
    void AddSearchText(const QString& text, PatternKind kind = PatternKind::Literal);
    // The whole list, newest first, kept as PastSearches reads it.
    void SetPastSearches(const QList<PastSearch>& searches);
    // Texts searched as text.
    void SetSearchTexts(const QStringList& texts);

  private:
    QSettings file_;
};

// The stable names the file uses for the kinds of pattern.
QString PatternKindName(PatternKind kind);
std::optional<PatternKind> PatternKindNamed(const QString& name);
