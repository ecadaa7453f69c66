// Saving a working file when its entry is closed with changes.
#include "uMain.h"

#include "CodeEditor.h"
#include "Prompter.h"
#include "uMemoFrame.h"
#include "uUtils.h"
#include "uWorkFiles.h"

#include <stdexcept>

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
    QString target = name;
    if (item.FDiskDigest.isEmpty()) {
        // A new document: the user names the file.
        const TFileDialogResult chosen = AskSaveAsFileName(name);
        if (!chosen.Accepted)
            return false;
        target = chosen.FileName;
    } else if (!MayWriteOver(name, item.FDiskDigest)) {
        // A file deleted meanwhile is written back; one changed meanwhile only when asked.
        return false;
    }
    OfferUtf8(item.FStream, item.FEncoding);
    try {
        item.SaveToFile(target);
        item.SetModified(false);
        FWorkFiles->RenameWorkItem(name, target, item.Tag());
        TellOtherPanesOfSave(target, {item.FStream, item.FEncoding, item.FCRLF}, item.FDiskDigest, nullptr);
        return true;
    } catch (const std::exception &e) {
        FPrompter.ShowMessage(QStringLiteral("Error: Save file: ") + QString::fromUtf8(e.what()));
        return false;
    }
}
