// Saving a working file when its entry is closed with changes.
#include "uMain.h"

#include "CodeEditor.h"
#include "uMemoFrame.h"
#include "uUtils.h"
#include "uWorkFiles.h"

bool TfrmMain::SaveWorkFile(TWorkItem &item)
{
    const QString name = item.FileName();
    // A pane that shows the document holds its latest text; what was parked may be older,
    // unless it is edits that a pane left behind, which no pane holds.
    std::vector<TMemoFrame *> panes;
    if (!item.HoldsUntakenEdits()) {
        panes.push_back(GetMemoFrameByTag(item.Tag()));
        for (TMemoFrame *frame : Frames())
            if (frame != panes.front())
                panes.push_back(frame);
    }
    for (TMemoFrame *frame : panes) {
        if (!frame || frame->isHidden() || frame->TMSFMXMemo1->isHidden()
            || !SameFile(frame->FPredFileName, name))
            continue;
        if (!frame->FMemoChanged && !frame->TMSFMXMemo1->Modified() && !item.Modified())
            return true;
        return SaveFrame(*frame);
    }

    // Pictures, archives and binary files are never edited: only text is parked to be written.
    if (!item.Modified() || (item.FFileType != TFileType::ftScript && item.FFileType != TFileType::ftUnknown))
        return true;
    return WriteDocument({.FileName = name,
                          .Text = item.FStream,
                          .Encoding = item.FEncoding,
                          .Digest = item.FDiskDigest,
                          .ChangedOnDisk = item.FFileChanged,
                          .Write = [&item](const QString &target) { item.SaveToFile(target); },
                          .Written =
                              [this, &item, name](const QString &target) {
                                  item.SetModified(false);
                                  FWorkFiles->RenameWorkItem(name, target, item.Tag());
                                  TellOtherPanesOfSave(target, {item.FStream, item.FEncoding, item.FCRLF},
                                                       item.FDiskDigest, nullptr);
                              },
                          // The entry stays changed by itself.
                          .Failed = nullptr},
                         {});
}
