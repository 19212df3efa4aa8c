#!/bin/sh
# Compiles the catalogues of the translation loader tests with gettext's
# msgfmt (Debian package gettext). Run from this folder.
set -e
msgfmt --no-hash -o de.mo de.po
msgfmt --no-hash -o pl.mo pl.po
