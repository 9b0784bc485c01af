#pragma once
// What the results' actions (ResultsActions) need of the window that holds them,
// and no more: its results, the status line, opening paths on the desktop and
// running a long command. The main window implements it.

#include <QByteArray>
#include <QString>
#include <functional>

class QAction;
class QWidget;
class ResultsGrid;
class ResultsModel;

class ResultsHost {
  public:
    virtual ~ResultsHost() = default;

    virtual ResultsModel* Results() const = 0;
    virtual ResultsGrid* Grid() const = 0;
    // The parent of the actions' dialogs and menus.
    virtual QWidget* Window() = 0;
    // "Exporta resultados...", in the window's own menu.
    virtual QAction* ExportItem() const = 0;
    virtual QString StatusText() const = 0;
    virtual void SetStatus(const QString& text) = 0;
    // True while a search or another long command runs.
    virtual bool Searching() const = 0;

    // Hands a file or a folder to the program the desktop associates with it;
    // calls failed, at once or later from the event loop, when that did not
    // work.
    using Opener = std::function<void(const QByteArray& path, std::function<void()> failed)>;
    // The window's way of opening a path with its associated program.
    virtual const Opener& AssociatedProgramOpener() const = 0;
    // Hands path to the desktop through open: the status line says opening
    // meanwhile, then nothing, or "No se pudo abrir <path>" once open reports
    // a failure. An empty path is not handed on.
    virtual void OpenOnDesktop(const QByteArray& path, const QString& opening,
                               const Opener& open) = 0;
    // A file to the program the desktop associates with it, as OpenOnDesktop
    // says, with "Abriendo el archivo <path>...".
    virtual void OpenFile(const QByteArray& path) = 0;
    // A match row's file in the editor, at the match.
    virtual void OpenInEditor(qint64 gridRow) = 0;
    // Runs a command that dispatches window events: the window's inputs are
    // disabled meanwhile, and a stop or a close sets search::StopRequested.
    virtual void RunLongCommand(const std::function<void()>& command) = 0;
};
