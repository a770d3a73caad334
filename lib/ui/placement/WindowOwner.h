// The owner route of modal windows: the window a dialog opens over, and a window no widget owns
// made to belong to its owner's window.
#pragma once

class QWidget;

namespace halyard {

// The window a dialog about to open belongs to: the modal dialog in front, else the active
// window, else the program's shown main window (none is active for a moment after a dialog
// closes, and the one that was may be hidden already); null without any. A hidden window is
// never the owner.
QWidget* DialogOwnerWindow();
// The window a dialog meant for `preferred` opens over: that window while it is shown, else the
// one DialogOwnerWindow gives (a main window hidden to the tray is no place to open over).
QWidget* ShownOwnerWindow(QWidget* preferred);
// `window`, a top-level window no widget owns (it may outlive the one that opens it), belongs
// to `owner`'s window all the same: transient for it, so that a window manager keeps it above
// the owner (also above an owner kept on top) and raises the two together, and a dialog shown
// afterwards opens centred over it; and when it hides holding the keyboard focus, the focus goes
// back to the owner's window (which a window manager would do, and without one nobody does).
// Nothing without an owner; call it before the first show.
void BelongToWindow(QWidget& window, QWidget* owner);

}  // namespace halyard
