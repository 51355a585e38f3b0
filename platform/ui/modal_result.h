#pragma once

// The values a modal form ends with. A form's ModalResult is an int and may hold others too; any
// value but mrNone ends the modal loop.

namespace tuvi::ui {

constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

}
