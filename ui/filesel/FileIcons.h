#pragma once
#include <QIcon>

// The file list's two small pictures, drawn here so that they look the same on every
// platform and style: a sheet of paper for documents, a little window for programs.
QIcon DocumentIcon();
QIcon ProgramIcon();
