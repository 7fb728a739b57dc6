/*
 * Hands the text to the running application's backend; without an application object it shows
 * message 258 and returns false instead.
 */
#include "app/dialogs/costing/clipboard_text.h"

#include "app/doc/messages.h"
#include "platform/ui/application.h"
#include "platform/ui/backend.h"

bool PutTextOnClipboard(std::string_view text) {
    platform::Application* app = platform::Application::Current();
    if (app == nullptr) {
        TranslatedMessageBox(258, "Cannot open the Clipboard");
        return false;
    }
    app->Backend().SetClipboardText(text);
    return true;
}
