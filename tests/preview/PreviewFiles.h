#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Files for the preview tests, in a temporary folder removed with the object.
class PreviewFiles {
  public:
    // Writes the file and returns its path as native bytes.
    QByteArray Write(const QString& name, const QByteArray& content) const;

  private:
    QTemporaryDir dir_;
};

// "line N\n" for N from 1 to count: text whose line numbers are easy to check.
QByteArray NumberedLines(int count);

// Suites, each returning the number of its failed tests.
int RunLineIndexTests(int argc, char** argv);
int RunPreviewContentTests(int argc, char** argv);
int RunPreviewPanelTests(int argc, char** argv);
int RunPreviewControllerTests(int argc, char** argv);
int RunFileMatchLinesTests(int argc, char** argv);
