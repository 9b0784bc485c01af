#pragma once

// Each suite runs its QTest class and returns the number of failed tests.
int RunFileMaskTests(int argc, char** argv);
int RunFileListTests(int argc, char** argv);
int RunDirectoryListTests(int argc, char** argv);
int RunVolumeBoxTests(int argc, char** argv);
int RunAboutBoxTests(int argc, char** argv);
int RunFolderNavigatorTests(int argc, char** argv);
