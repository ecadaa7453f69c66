#pragma once
// The editor settings that the main window keeps, applies to every pane's editor and stores in
// the "General" section of the settings file.

struct TMemoSettings {
    bool FShowActiveLine = false;
    bool FShowActiveIndicator = false;
    bool FAutoOpen = true;
    bool FMarginVisible = false;
    int FMarginColumn = 80;
    bool FGutterVisible = true;
    bool FGutterShowLineNumbers = true;
    bool FGutterShowLeadingZeroes = false;
    float FGutterWidth = 50.0f;
    bool FTabStop = false;
    int FTabSize = 4;
    bool FSmartTabs = false;
    bool FWantTab = true;
};
