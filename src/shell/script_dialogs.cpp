// alert and confirm through the application's message boxes; the script waits until answered.
#include "shell/script_dialogs.hpp"

#include <memory>
#include <string>

#include "common/app_identity.hpp"
#include "shell/dialogs.hpp"

namespace ulvo::shell {
namespace {

// Runs on the view's signal and returns before the user answers; the callback given to the message
// box finishes the dialog afterwards.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer parent) {
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    // FALSE passes the signal on, so WebKit's default handler shows the other kinds.
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
    shell_rules::MessageSpec spec;
    spec.kind = type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? shell_rules::MessageKind::confirm
                                                     : shell_rules::MessageKind::message;
    spec.title = std::string(k_product_name);
    spec.text = webkit_script_dialog_get_message(dialog);
    // Answered later: the dialog is kept until the box closes.
    const std::shared_ptr<WebKitScriptDialog> kept(webkit_script_dialog_ref(dialog),
                                                   webkit_script_dialog_unref);
    show_message_box(
        GTK_WINDOW(parent), spec,
        [kept, type](bool accepted) {
            // An alert has no result to set. For a confirm, the result must be in place before the
            // close below, which hands it to the script.
            if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM)
                webkit_script_dialog_confirm_set_confirmed(kept.get(), accepted ? TRUE : FALSE);
            webkit_script_dialog_close(kept.get());
        },
        BoxModality::modal);
    // TRUE ends the signal's emission, so WebKit does not open its own dialog as well.
    return TRUE;
}

} // namespace

void own_script_dialogs(WebKitWebView* view, GtkWindow* parent) {
    // The connection takes no reference on `parent`: the window must stay alive as long as the
    // view can emit this signal.
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), parent);
}

} // namespace ulvo::shell
