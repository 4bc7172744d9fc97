// The static library's entry points: each command function under its static-link name (the
// names of the function-name table, in command order), beside the command it runs.
#pragma once

// X(command function, static-link name)
#define PRISK_FOR_EACH_STATIC_NAME(X) \
  X(PriskGetHttpFile, PriskHttp_GetHttpFile) \
  X(PriskGetHttpText, PriskHttp_GetHttpText) \
  X(PriskGetHttpImage, PriskHttp_GetHttpImage) \
  X(PriskGetHttpStatus, PriskHttp_GetHttpStatus) \
  X(PriskGetHttpStatusText, PriskHttp_GetHttpStatusText) \
  X(PriskGetHttpRedirects, PriskHttp_GetHttpRedirects) \
  X(PriskGetHttpFileLength, PriskHttp_GetHttpFileLength) \
  X(PriskURLEncode, PriskHttp_URLEncode) \
  X(PriskURLDecode, PriskHttp_URLDecode) \
  X(PriskUSC2Encode, PriskHttp_USC2Encode) \
  X(PriskUSC2Decode, PriskHttp_USC2Decode) \
  X(PriskANSItoUTF8, PriskHttp_ANSItoUTF8) \
  X(PriskUTF8toANSI, PriskHttp_UTF8toANSI) \
  X(PriskANSItoUnicode, PriskHttp_ANSItoUnicode) \
  X(PriskUnicodetoANSI, PriskHttp_UnicodetoANSI) \
  X(PriskGZipCompress, PriskHttp_GZipCompress) \
  X(PriskGZipDecompress, PriskHttp_GZipDecompress) \
  X(PriskFormatSize, PriskHttp_FormatSize) \
  X(Struct, PriskHttp_JSON_Struct) \
  X(Release, PriskHttp_JSON_Release) \
  X(CopyObject, PriskHttp_JSON_CopyObject) \
  X(Parse, PriskHttp_JSON_Parse) \
  X(GetParserError, PriskHttp_JSON_GetParserError) \
  X(ToString, PriskHttp_JSON_ToString) \
  X(ToFormatString, PriskHttp_JSON_ToFormatString) \
  X(SetType, PriskHttp_JSON_SetType) \
  X(GetType, PriskHttp_JSON_GetType) \
  X(SetValue, PriskHttp_JSON_SetValue) \
  X(GetStringValue, PriskHttp_JSON_GetStringValue) \
  X(GetIntValue, PriskHttp_JSON_GetIntValue) \
  X(GetDoubleValue, PriskHttp_JSON_GetDoubleValue) \
  X(GetBoolValue, PriskHttp_JSON_GetBoolValue) \
  X(AddElement, PriskHttp_JSON_AddElement) \
  X(DeleteElement, PriskHttp_JSON_DeleteElement) \
  X(GetElementCount, PriskHttp_JSON_GetElementCount) \
  X(SetElement, PriskHttp_JSON_SetElement) \
  X(GetElement, PriskHttp_JSON_GetElement) \
  X(GetStringElement, PriskHttp_JSON_GetStringElement) \
  X(GetIntElement, PriskHttp_JSON_GetIntElement) \
  X(GetDoubleElement, PriskHttp_JSON_GetDoubleElement) \
  X(GetBoolElement, PriskHttp_JSON_GetBoolElement) \
  X(SetProperty, PriskHttp_JSON_SetProperty) \
  X(GetPropertyNames, PriskHttp_JSON_GetPropertyNames) \
  X(GetProperty, PriskHttp_JSON_GetProperty) \
  X(GetStringProperty, PriskHttp_JSON_GetStringProperty) \
  X(GetIntProperty, PriskHttp_JSON_GetIntProperty) \
  X(GettDoubleProperty, PriskHttp_JSON_GettDoubleProperty) \
  X(GetBoolProperty, PriskHttp_JSON_GetBoolProperty) \
  X(ViewJsonInfo, PriskHttp_JSON_ViewJsonInfo) \
  X(Query, PriskHttp_JSON_Query) \
  X(PriskMidCode, PriskHttp_MidCode) \
  X(PriskBASE64Encode, PriskHttp_Base64Encode) \
  X(PriskBASE64Decode, PriskHttp_Base64Decode) \
  X(PriskDownloadURLConvert, PriskHttp_DownloadURLConvert) \
  X(PriskOpenURL, PriskHttp_OpenURL) \
  X(PriskMidCodeEx, PriskHttp_MidCodeEx) \
  X(PriskHTMLEncode, PriskHttp_HTMLEncode) \
  X(PriskHTMLDecode, PriskHttp_HTMLDecode) \
  X(PriskGetHttpDate, PriskHttp_GetHttpDate) \
  X(PriskGetHttpTimeStamp, PriskHttp_GetHttpTimeStamp)
