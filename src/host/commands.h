// Every command function of the library, in descriptor order (index in the comment). Each is
// defined by the subsystem that implements it; the descriptor's function array points at them.
#pragma once

#include <cstdint>

#include "host/command_guard.h"

namespace prisk::commands {

PRISK_COMMAND(PriskGetHttpFile);         // 0
PRISK_COMMAND(PriskGetHttpText);         // 1
PRISK_COMMAND(PriskGetHttpImage);        // 2
PRISK_COMMAND(PriskGetHttpStatus);       // 3
PRISK_COMMAND(PriskGetHttpStatusText);   // 4
PRISK_COMMAND(PriskGetHttpRedirects);    // 5
PRISK_COMMAND(PriskGetHttpFileLength);   // 6
PRISK_COMMAND(PriskURLEncode);           // 7
PRISK_COMMAND(PriskURLDecode);           // 8
PRISK_COMMAND(PriskUSC2Encode);          // 9
PRISK_COMMAND(PriskUSC2Decode);          // 10
PRISK_COMMAND(PriskANSItoUTF8);          // 11
PRISK_COMMAND(PriskUTF8toANSI);          // 12
PRISK_COMMAND(PriskANSItoUnicode);       // 13
PRISK_COMMAND(PriskUnicodetoANSI);       // 14
PRISK_COMMAND(PriskGZipCompress);        // 15
PRISK_COMMAND(PriskGZipDecompress);      // 16
PRISK_COMMAND(PriskFormatSize);          // 17
PRISK_COMMAND(Struct);                   // 18
PRISK_COMMAND(Release);                  // 19
PRISK_COMMAND(CopyObject);               // 20
PRISK_COMMAND(Parse);                    // 21
PRISK_COMMAND(GetParserError);           // 22
PRISK_COMMAND(ToString);                 // 23
PRISK_COMMAND(ToFormatString);           // 24
PRISK_COMMAND(SetType);                  // 25
PRISK_COMMAND(GetType);                  // 26
PRISK_COMMAND(SetValue);                 // 27
PRISK_COMMAND(GetStringValue);           // 28
PRISK_COMMAND(GetIntValue);              // 29
PRISK_COMMAND(GetDoubleValue);           // 30
PRISK_COMMAND(GetBoolValue);             // 31
PRISK_COMMAND(AddElement);               // 32
PRISK_COMMAND(DeleteElement);            // 33
PRISK_COMMAND(GetElementCount);          // 34
PRISK_COMMAND(SetElement);               // 35
PRISK_COMMAND(GetElement);               // 36
PRISK_COMMAND(GetStringElement);         // 37
PRISK_COMMAND(GetIntElement);            // 38
PRISK_COMMAND(GetDoubleElement);         // 39
PRISK_COMMAND(GetBoolElement);           // 40
PRISK_COMMAND(SetProperty);              // 41
PRISK_COMMAND(GetPropertyNames);         // 42
PRISK_COMMAND(GetProperty);              // 43
PRISK_COMMAND(GetStringProperty);        // 44
PRISK_COMMAND(GetIntProperty);           // 45
PRISK_COMMAND(GettDoubleProperty);       // 46
PRISK_COMMAND(GetBoolProperty);          // 47
PRISK_COMMAND(ViewJsonInfo);             // 48
PRISK_COMMAND(Query);                    // 49
PRISK_COMMAND(PriskMidCode);             // 50
PRISK_COMMAND(PriskBASE64Encode);        // 51
PRISK_COMMAND(PriskBASE64Decode);        // 52
PRISK_COMMAND(PriskDownloadURLConvert);  // 53
PRISK_COMMAND(PriskOpenURL);             // 54
PRISK_COMMAND(PriskMidCodeEx);           // 55
PRISK_COMMAND(PriskHTMLEncode);          // 56
PRISK_COMMAND(PriskHTMLDecode);          // 57
PRISK_COMMAND(PriskGetHttpDate);         // 58
PRISK_COMMAND(PriskGetHttpTimeStamp);    // 59

}  // namespace prisk::commands
