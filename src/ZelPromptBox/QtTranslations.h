#pragma once
// Qt's own texts (standard buttons, file dialogs, context menus of edit boxes) in Traditional
// Chinese, as every text of ours is. Installed by CPromptBox::Install, which every program calls
// once its QApplication exists.

namespace zel {
// Loads Qt's Traditional Chinese catalogue into the application; false when it is not there
// (Qt's English texts stay).
bool InstallQtTranslations();
} // namespace zel
