#!/bin/sh
# GTK stays out of libpriskhttp.so: no GTK, GDK, GLib or X library among what it needs, directly
# or through its dependencies, while the viewer module beside it needs GTK 3.
#   check_viewer_module.sh PATH/libpriskhttp.so PATH/libpriskhttp_viewer.so
set -u
lib=$1 module=$2
ui='lib(gtk|gdk|glib|gobject|gio|X11|xcb|cairo|pango)'
if ldd "$lib" | grep -E "$ui"; then
  echo "$lib loads a user-interface library"; exit 1
fi
[ "$(dirname "$lib")" = "$(dirname "$module")" ] || { echo "the module is not beside $lib"; exit 1; }
readelf -d "$module" | grep -q 'NEEDED.*libgtk-3' || { echo "$module does not need GTK 3"; exit 1; }
echo "libpriskhttp.so loads no GTK; $(basename "$module") beside it does"
