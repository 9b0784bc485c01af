#pragma once
// Showing a path the user gave (on the command line, chosen, typed or dropped) in
// the directory and file lists. The path keeps its exact bytes throughout.

#include <QByteArray>
#include <string>

class DirectoryListBox;
class DriveComboBox;
class FileListBox;

// Shows a directory in the directory list, and so in the file list; any other
// file in its folder, selected in the file list. A path that is missing or cannot
// be read leaves the lists as they were; false then.
bool ShowPathInLists(DirectoryListBox& directories, FileListBox& files, const QByteArray& path);

// A few words on why a path could not be shown, as the file system tells.
std::string WhyPathNotShown(const QByteArray& path);

// Shows a folder that can still be read; one gone or unreadable leaves the lists
// as they were.
void ShowFolderIfReadable(DirectoryListBox& directories, const QByteArray& folder);

// Shows the folder the program was started in, and its volume. One it may not
// read leaves it at the root of the file system rather than not starting.
void ShowWorkingFolder(DirectoryListBox& directories, DriveComboBox& volumes);
