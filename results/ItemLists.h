#pragma once

#include "platform/db/DbError.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportModel.h"
#include "questionnaire/CatalogueItem.h"
#include "results/CollectiveReport.h"
#include "results/GroupChoice.h"
#include "results/LayoutKit.h"

#include <QVector>

namespace desklab {

class AnswersSession;

// The lists of workstations failing one item or any item. Each item is evaluated on its
// own, against a catalogue of its row alone: its failure rule and kind apply, the skipping of
// its dependents does not.
namespace ItemLists {

// The item chooser's answer. As text (itemTag) it is group, group name and item number joined
// by the character of code 254; the character of code 255 alone is a cancel.
struct ItemChoice
{
    bool cancelled = false;
    QString grupo;   // empty: all workstations
    QString entidad; // empty for all
    QString item;    // the printed item number, e.g. "31a"
};
QChar separator();
QString itemTag(const QString& grupo, const QString& entidad, const QString& item);
ItemChoice parseItemTag(const QString& tag);

// NITEM as the lists sort and print it: one-character numbers get a leading "0".
QString nitem(const QString& numero);
// The group header's text: the number, a blank, and " (R.D. 488/1997)" for a requirement of
// the Royal Decree.
QString rdText(const CatalogueItem& item);

// DRItem1: page header `SectionP` with rlblc1 title, rlblc2 the item's printed text, rlblc3
// entity, rlblc4/rlblc5 group and name, rlblc6/rlblc6b dates, rlblc7 evaluated count,
// rlblSinEvaluar the workstations never evaluated; one detail line per row of ITEM1 (NUM_P,
// PUESTO, and GRUPO first when the list covers more than one group).
ReportDefinition DRItem1(bool withGroup = false);
// DRItems: over ITEMS grouped by NITEM and RD; page header `SectionH` with rlblc1 entity,
// rlblc2/rlblc3 group and name, rlblc4/rlblc4b dates, rlblc5 evaluated count, rlblSinEvaluar
// the workstations never evaluated. With more than one group the numbers read "GRUPO/NUM_P".
ReportDefinition DRItems(bool withGroup = false);
// DRItems2: GRUPO, NUM_P and PUESTO of every workstation failing some item.
ReportDefinition DRItems2();

// DRItem1's captions: its title with the item's number, the item's printed text and the
// identification of the selection.
struct OneItemCaptions
{
    QString title;
    QString itemText;
    LayoutKit::Identification identification;
};
// Fill DRItem1's and DRItems' labels; each answers the label names the layout lacks (none).
QStringList setOneItemCaptions(ReportDefinition& report, const OneItemCaptions& captions);
QStringList setSeveralItemsCaptions(ReportDefinition& report,
                                    const LayoutKit::Identification& identification);

// The workstations failing one item: ITEM1 filled (one blank row when none fails) and read
// back in workstation order; when none fails the report has no line and says so in words.
// Only evaluated workstations are counted as evaluated. An item number the catalogue does not
// hold is a failure.
ReportOutcome oneItem(AnswersSession* session, const QVector<CatalogueItem>& catalogue,
                      const ItemChoice& choice, ReportDefinition* report, ReportData* data,
                      DbError* error);

// The workstations failing each item: ITEMS2 (one row per failing pair) and ITEMS (the same
// laid out eight workstation numbers to a line) filled; `data` holds the rows of ITEMS.
ReportOutcome severalItems(AnswersSession* session, const QVector<CatalogueItem>& catalogue,
                           const GroupChoice::Answer& choice, ReportDefinition* report,
                           ReportData* data, DbError* error);

// The general list after DRItems: every workstation of ITEMS2 once, in workstation order.
bool general(ReportDefinition* report, ReportData* data, DbError* error);

} // namespace ItemLists
} // namespace desklab
