#pragma once
// The actions of the main window in declaration order (the order of the go-to command list):
// name, caption, hint (nullptr: the caption; "": none) and shortcut, stored as the key code
// plus 16384 for Ctrl, 32768 for Alt and 8192 for Shift.

#define QB_MAIN_ACTIONS(X)                                                                         \
    X(actOpenFolder, "Open Folder", "Open folder", 0)                                              \
    X(actCPP, "C++ Syntax", "", 0)                                                                 \
    X(actSaveFile, "Save", "Save file", 0)                                                         \
    X(actCut, "Cut", nullptr, 0)                                                                   \
    X(actCopy, "Copy", nullptr, 0)                                                                 \
    X(actPaste, "Paste", nullptr, 0)                                                               \
    X(actUndo, "Undo", nullptr, 0)                                                                 \
    X(actRedo, "Redo", nullptr, 0)                                                                 \
    X(actFind, "Find...", nullptr, 16454)                                                          \
    X(actSyntaxSelect, "Syntax select", nullptr, 0)                                                \
    X(actQuit, "Quit", nullptr, 0)                                                                 \
    X(actFindText, "Find", nullptr, 0)                                                             \
    X(actReplace, "Replace...", nullptr, 0)                                                        \
    X(actOptions, "Options", nullptr, 0)                                                           \
    X(actSearchInFiles, "Search In Files...", "Search in files", 49235)                            \
    X(actNewFile, "New File", nullptr, 0)                                                          \
    X(actSaveAs, "Save As...", nullptr, 0)                                                         \
    X(actSelectAll, "Select All", nullptr, 0)                                                      \
    X(actToggleFullscreen, "Toggle Fullscreen", nullptr, 122)                                      \
    X(actZoomIn, "Zoom In", "Zoom in", 0)                                                          \
    X(actZoomOut, "Zoom Out", nullptr, 0)                                                          \
    X(actClosePane, "X", "Close pane", 0)                                                          \
    X(actCloseFindBar, "X", "Close FindBar", 0)                                                    \
    X(actLightTheme, "Light Theme", nullptr, 0)                                                    \
    X(actDarkTheme, "Dark Theme", nullptr, 0)                                                      \
    X(actAutoSave, "Auto Save", "Auto save", 0)                                                    \
    X(actSplitEditor, "Split Editor", nullptr, 0)                                                  \
    X(actClearSearch, "Clear search", nullptr, 0)                                                  \
    X(actExpandAllSearch, "Ex[pand all Search", nullptr, 0)                                        \
    X(actSearchRefresh, "Search refresh", nullptr, 0)                                              \
    X(actSaveAll, "Save All", nullptr, 0)                                                          \
    X(actOpenFile, "Open File", "Open file", 0)                                                    \
    X(actGoBack, "Back", nullptr, 0)                                                               \
    X(actGoForward, "Forward", nullptr, 0)                                                         \
    X(actGotoLine, "Go to line...", "Go to line..", 16460)                                         \
    X(actGotoFile, "Go to file...", nullptr, 49222)                                                \
    X(actToggleSideBar, "Toggle Side Bar", nullptr, 0)                                             \
    X(actTogglePluginBar, "Toggle Plugin Bar", nullptr, 0)                                         \
    X(actGotoCommand, "Goto command", nullptr, 49219)                                              \
    X(actAddPlugin, "Add Plugin", nullptr, 0)                                                      \
    X(actEditPlugin, "Edit Plugin", nullptr, 0)                                                    \
    X(actLoadPlugin, "Load Plugin", nullptr, 0)                                                    \
    X(actSavePlugin, "Save Plugin", nullptr, 0)                                                    \
    X(actExplore, "Explore", nullptr, 0)                                                           \
    X(actShowAbout, "About", nullptr, 0)                                                           \
    X(actSwitchToSearch, "Search in files", nullptr, 0)                                            \
    X(actGoToCode, "Goto Code", nullptr, 16455)                                                    \
    X(actExportToHTML, "Export to HTML", nullptr, 0)                                               \
    X(actChangeCCPlatform, "Change Code Completion Platform", nullptr, 0)                          \
    X(actHelp, "Help", "", 16456)                                                                  \
    X(actXML, "XML Syntax", "", 0)                                                                 \
    X(actHTML, "Web Syntax", "", 0)                                                                \
    X(actPAS, "Pascal Syntax", "", 0)                                                              \
    X(actJava, "Java Syntax", "", 0)                                                               \
    X(actCSharp, "C# Syntax", "", 0)                                                               \
    X(actJS, "JavaScript Syntax", "", 0)                                                           \
    X(actVB, "Visual Basix Syntax", "", 0)                                                         \
    X(actCSS, "CSS Syntax", "", 0)                                                                 \
    X(actSQL, "SQL Syntax", "", 0)                                                                 \
    X(actPlain, "Plain Text", "", 0)                                                               \
    X(actRemovePlugin, "Remove Plugin", nullptr, 0)                                                \
    X(actOpenZipFile, "Open ZipFile", nullptr, 0)                                                  \
    X(actOnAfterSaveMemo, "actOnAfterSaveMemo", nullptr, 0)                                        \
    X(actReloadFrame, "Reload Frame", nullptr, 0)
