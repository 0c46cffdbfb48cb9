// The main window's ｴｸｽﾎﾟｰﾄ... and ｲﾝﾎﾟｰﾄ...: the dialogs of
// exchange/ui, the import applied through the application layer.

#include "app/exchange_commands.h"
#include "ui/common/platform.h"
#include "ui/exchange/frmExchange.h"
#include "ui/shell/frmSystem.h"

namespace tundrix {

void frmSystem::OpenExportDialog() {
    if (!map || !cmd) return;  // nothing to export before start-up
    frmExport dialog(state_, platform_, this);
    platform_.RunModal(dialog);
}

void frmSystem::OpenImportDialog() {
    if (!map || !cmd) return;
    frmImport dialog(platform_, this);
    dialog.apply = [this](const std::vector<ImportedRecord>& records, bool takeWhatFits) {
        ImportOutcome r = ImportRecords(state_, records, takeWhatFits);
        ApplyOutcome(r.outcome);
        return r;
    };
    platform_.RunModal(dialog);
}

}  // namespace tundrix
