# The Debian package that `cpack -G DEB` makes from the install rules.
set(CPACK_PACKAGE_NAME "veskaro")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${VESKARO_COMPANY}")
set(CPACK_PACKAGE_CONTACT "${VESKARO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "find the sheets of workbooks that hold keywords")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VESKARO_HOMEPAGE}")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The libraries' own packages, worked out from what the programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (standard buttons, the file dialog) in Japanese; merged with the
# libraries' packages above.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
# A found sheet is shown in the spreadsheet program; the Japanese texts need a font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libreoffice-calc, fonts-ipafont-gothic")
# CPack puts the summary first and indents these lines itself.
# No line may begin with a full stop: the control file reads that as markup.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Veskaro for Excel searches folders and workbooks for keywords and lists
every sheet where all of them occur: in cells, in text boxes and other shapes,
or in the sheet's name. A workbook whose file name matches is listed too. It
reads the formats xls, xlsx, xlsm and xlsb itself, without an office suite.

The window sorts the hits, opens one at the found cell in the desktop's
spreadsheet program, copies the list or exports it to a new workbook. The same
search runs from the command line as veskaro-grep.")
include(CPack)
