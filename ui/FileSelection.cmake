# Sources of the file-selection widgets and the About box, kept in a list of their
# own so that the rest of the window can be added to tivoza_ui beside them.
set(TIVOZA_UI_FILESEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DesignScale.h
  ${CMAKE_CURRENT_LIST_DIR}/NativeName.h
  ${CMAKE_CURRENT_LIST_DIR}/NativeName.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NativePath.h
  ${CMAKE_CURRENT_LIST_DIR}/NativePath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DirectoryReader.h
  ${CMAKE_CURRENT_LIST_DIR}/DirectoryReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileMask.h
  ${CMAKE_CURRENT_LIST_DIR}/FileMask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileIcons.h
  ${CMAKE_CURRENT_LIST_DIR}/FileIcons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileListBox.h
  ${CMAKE_CURRENT_LIST_DIR}/FileListBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FilterComboBox.h
  ${CMAKE_CURRENT_LIST_DIR}/FilterComboBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DirectoryListBox.h
  ${CMAKE_CURRENT_LIST_DIR}/DirectoryListBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Volumes.h
  ${CMAKE_CURRENT_LIST_DIR}/Volumes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DriveComboBox.h
  ${CMAKE_CURRENT_LIST_DIR}/DriveComboBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Unit2.h
  ${CMAKE_CURRENT_LIST_DIR}/Unit2.cpp
)
