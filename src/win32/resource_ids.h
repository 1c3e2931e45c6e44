// Identifiers shared by palvenor.rc and the code that loads its resources.
#pragma once

#define IDI_PALVENOR 1
#define IDD_TEXT 100
#define IDC_TEXT_PROMPT 101
#define IDC_TEXT_EDIT 102
#define IDC_TEXT_REASON 103
