#pragma once

#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <string>

// The camera's SD card as a frame source: the reader component (made by its
// class id through the component factory, kept in gobjSdCardReader and
// called by member name) opened, its geometry, sequences and time base
// taken into the header records, single frames read and shown, and the
// reader closed. A failing statement (no component: error 429; a member the
// reader lacks: 438; no reader: 91) is skipped and the next one runs; its
// number is kept in FilesMod().sdCardErr (and the last few in sdCardErrors). User-interface thread only.
namespace modSDCard {

// The reader component's class id.
inline constexpr const char* kReaderClassId = "{ED8C482D-AE9A-4F60-9DF3-ADAA2DC1EFF3}";

// The main window's command that loads a recording from the card.
void OpenSdCardReader();
// Reads frame lngFrame (once more after reopening the reader when that
// fails) and, with bolShow, shows it; 0 when read, else the reader's status.
int32_t ReadSdCardFrame(int32_t lngFrame, bool bolShow, bool bolSetSlider);
// Closes the card and releases the reader; errors are ignored.
void CloseSdCardReader();

// The display name of a reader's type name: the edition names by the type
// name's stems, unless the main window's caption holds "Dravenor".
std::string DisplayName(const std::string& typeName, const std::string& mainCaption);

// The member `name` of the reader with `arguments` (a value member is read
// as a property when no method of that name takes no arguments); raises
// vb::VbError 91 without a reader and 438 for a member it lacks.
QVariant Member(const char* name, QVariantList arguments = {});

}  // namespace modSDCard
