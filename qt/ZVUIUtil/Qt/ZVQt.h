#pragma once

// ZVUIUtil in Qt: images, colours, fonts and attributed text between the library and Qt, the
// library's main queue on Qt's event loop, and the presenters that show the action framework's
// sheets as Qt menus (widgets and Qt Quick). Link ZVUIUtil::zvuiutil_qt.
#include <ZVUIUtil/Qt/ZVQtAttributedText.h>
#include <ZVUIUtil/Qt/ZVQtColor.h>
#include <ZVUIUtil/Qt/ZVQtFont.h>
#include <ZVUIUtil/Qt/ZVQtImage.h>
#include <ZVUIUtil/Qt/ZVQtMainQueue.h>
#include <ZVUIUtil/Qt/ZVQtMenuPresenter.h>
#include <ZVUIUtil/Qt/ZVQtQuickSheetPresenter.h>
#include <ZVUIUtil/Qt/ZVQtSheetPresenter.h>
