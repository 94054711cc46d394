// The reader panel's open and close.
#include "client/reader_panel_state.h"

void readerOpen(ReaderPanelState& r, int kind) {
    r.ReaderKind = kind;
}

void readerClose(ReaderPanelState& r) {
    r.ReaderKind = 0;
}
