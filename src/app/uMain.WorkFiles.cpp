// Saving a working file, and what the window does as entries come and go.
#include "uMain.h"

#include "CodeEditor.h"
#include "uMemoFrame.h"
#include "uUtils.h"
#include "uWorkFiles.h"

bool TfrmMain::SaveWorkFile(TWorkItem &item, const TMemoFrame *shown)
{
    const QString name = item.FileName();
    // A pane that shows the document holds its latest text; what was parked may be older,
    // unless it is edits that a pane left behind, which no pane holds. Of the panes on the
    // file one with edits comes first, the one the entry closes with before another: a pane
    // that shows the file unchanged holds none of the entry's edits.
    if (!item.HoldsUntakenEdits()) {
        const auto rank = [shown](const TMemoFrame *frame) {
            return (frame->Changed() ? 2 : 0) + (frame == shown ? 1 : 0);
        };
        TMemoFrame *pick = nullptr;
        for (TMemoFrame *frame : PanesShowing(name))
            if (!frame->TMSFMXMemo1->isHidden() && (!pick || rank(frame) > rank(pick)))
                pick = frame;
        if (pick) {
            if (!pick->Changed() && !item.Modified())
                return true;
            return SaveFrame(*pick);
        }
    }

    // Only edited text is parked with changes; a picture, an archive or a hexadecimal view
    // never is. Whatever the entry was listed as, text with edits is written.
    if (!item.Modified() || !item.HasText())
        return true;
    const bool wasNew = item.FDiskDigest.isEmpty();
    return WriteDocument({.FileName = name,
                          .Text = item.FStream,
                          .Encoding = item.FEncoding,
                          .Digest = item.FDiskDigest,
                          .ChangedOnDisk = item.FFileChanged,
                          .Write = [&item](const QString &target) { item.SaveToFile(target); },
                          .Written =
                              [this, &item, name, wasNew](const QString &target) {
                                  item.SetModified(false);
                                  const TDecodedText written{item.FStream, item.FEncoding, item.FCRLF};
                                  const QByteArray digest = item.FDiskDigest;
                                  // Another entry of the target's name stands for the file from
                                  // now on, and learns what was written over it.
                                  TWorkItem *standing = FWorkFiles->RenameWorkItem(item, target);
                                  if (standing != &item)
                                      standing->TakeWrittenText(written.Text, written.Encoding, written.LineEnd,
                                                                digest);
                                  TellOtherPanesOfSave(target, written, digest, nullptr);
                                  // A changed file is noticed under the name it has now,
                                  // also a new document's written under its own made-up name.
                                  if (target != name || wasNew)
                                      WatchSavedAs(name, target);
                              },
                          // The entry stays changed by itself.
                          .Failed = nullptr},
                         {});
}

std::vector<TMemoFrame *> TfrmMain::PanesShowing(const QString &fileName) const
{
    std::vector<TMemoFrame *> panes;
    for (TMemoFrame *frame : Frames())
        if (!frame->isHidden() && SameFile(frame->FPredFileName, fileName))
            panes.push_back(frame);
    return panes;
}

void TfrmMain::WorkFileRemoved(const QString &fileName)
{
    StopWatchUnlessShown(fileName, nullptr);
}
