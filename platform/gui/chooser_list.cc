#include "platform/gui/chooser_list.h"

#include <FL/Fl_File_Browser.H>
#include <FL/Fl_Group.H>

#include "platform/gui/file_patterns.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CHOOSER_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(CHOOSER_ADDRESS_SANITIZER)
// The toolkit's font cache holds fontconfig patterns for the life of the
// program and never frees them; LeakSanitizer is told so. (Here, because
// every program on the desktop platform links this file.)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
#endif

namespace platform::gui {

Fl_File_Browser* FindFileList(Fl_Group* group) {
  if (group == nullptr)
    return nullptr;
  for (int i = 0; i < group->children(); ++i) {
    Fl_Widget* child = group->child(i);
    if (auto list = dynamic_cast<Fl_File_Browser*>(child))
      return list;
    if (Fl_File_Browser* found = FindFileList(child->as_group()))
      return found;
  }
  return nullptr;
}

void RemoveIcons(Fl_File_Browser* list) {
  if (list == nullptr)
    return;
  for (int line = list->size(); line >= 1; --line) {
    const char* name = list->text(line);
    if (name != nullptr && IsIconName(name))
      list->remove(line);
  }
}

}  // namespace platform::gui
