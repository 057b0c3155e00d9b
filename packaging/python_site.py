"""Prints the folder, relative to the prefix given, where this interpreter
looks for modules under that prefix: the first of its site folders that lies
under the prefix's lib/ (on Debian /usr gives lib/python3/dist-packages and
/usr/local gives lib/python3.X/dist-packages), or else the interpreter's
folder for modules installed under any prefix (lib/python3.X/site-packages).

Usage: python3 python_site.py PREFIX
"""

import os
import site
import sys
import sysconfig


def site_folder(prefix):
    prefix = os.path.normpath(prefix)
    for folder in site.getsitepackages():
        relative = os.path.relpath(os.path.normpath(folder), prefix)
        if relative.startswith("lib" + os.sep):
            return relative
    folder = sysconfig.get_path("purelib", "posix_prefix", vars={"base": prefix, "platbase": prefix})
    return os.path.relpath(folder, prefix)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: python_site.py PREFIX")
    print(site_folder(sys.argv[1]))
