# FLTK 1.3 as one imported target, ZX::fltk, found by its header and its
# library. FLTK's own CMake package file is not used: on Debian it names
# /usr/bin/fluid, which only the separate package 'fluid' installs, and it
# refuses to load without it. The suite needs neither fluid nor FLTK's
# OpenGL, forms or image libraries.
#
# Sets ZX_FLTK_FOUND. ZX::fltk carries FLTK's include folder (as a system
# folder, so its headers' warnings do not stop a -Werror build) and links
# libfltk and Xlib.
find_package(X11 QUIET)
find_path(ZX_FLTK_INCLUDE_DIR FL/Fl.H PATH_SUFFIXES fltk1.3
          DOC "Folder holding FLTK 1.3's FL/Fl.H")
find_library(ZX_FLTK_LIBRARY NAMES fltk DOC "FLTK 1.3's core library")
set(ZX_FLTK_FOUND FALSE)
if(ZX_FLTK_INCLUDE_DIR AND ZX_FLTK_LIBRARY AND X11_FOUND)
  set(ZX_FLTK_FOUND TRUE)
  if(NOT TARGET ZX::fltk)
    add_library(ZX::fltk INTERFACE IMPORTED)
    target_include_directories(ZX::fltk SYSTEM INTERFACE ${ZX_FLTK_INCLUDE_DIR})
    target_link_libraries(ZX::fltk INTERFACE ${ZX_FLTK_LIBRARY} X11::X11)
  endif()
endif()
