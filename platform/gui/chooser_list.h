// The file list of the desktop's file requester (FLTK's file chooser).
#ifndef PLATFORM_GUI_CHOOSER_LIST_H_
#define PLATFORM_GUI_CHOOSER_LIST_H_

class Fl_File_Browser;
class Fl_Group;

namespace platform::gui {

// The file list inside a chooser's window (searched through its groups), or
// null.
Fl_File_Browser* FindFileList(Fl_Group* group);

// Leaves the platform's icon files (".info", any case) out of the list.
void RemoveIcons(Fl_File_Browser* list);

}  // namespace platform::gui

#endif  // PLATFORM_GUI_CHOOSER_LIST_H_
