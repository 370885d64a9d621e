// Rows of the viewer message table: every message of the viewer is named by
// its row (see CMessageHelper for the numbers, kinds and texts).
#pragma once

enum ViewerMessageRow : int {
    kMsgInsufficientMemory = 0,
    kMsgCantWriteFile = 2,
    kMsgCantReadFile = 3,
    kMsgClipboardOpen = 4,
    kMsgClipboardEmpty = 5,
    kMsgClipboardSet = 6,
    kMsgFileExistsReplace = 7,
    kMsgDirectoryExists = 8,
    kMsgNotSynchronized = 9,
    kMsgChannelDataMissing = 10,
    kMsgSyncCannotExecute = 11,
    kMsgSyncError = 12,
    kMsgSamplesOver5M = 13,
    kMsgExcelLimit = 14,
    kMsgLotusLimit = 15,
    kMsgNoData = 16,
    kMsgNoChannelInfo = 17,
    kMsgNoUnitInfo = 18,
    kMsgNotDataFile = 19,
    kMsgBadFileVersion = 20,
    kMsgBadFileType = 21,
    kMsgCannotOverwrite = 22,
    kMsgCombineRelated = 23,
    kMsgPathTooLong = 24,
    kMessageRowCount = 25,
};
