#pragma once
// The result list into a new workbook: its rows as shown from A1 on, no header row,
// 9-point text, fitted columns, then shown by the application.
#include <QStringList>
#include <vector>

#include "automation/excel/application.h"

// Throws EViewerStartError when nothing can show the workbook, and EOleSysError or
// another std::exception when it cannot be made.
void ExportRows(veskaro::automation::Application& app, const std::vector<QStringList>& rows);
