#pragma once
// The status icon of a voting as a plain value, drawn by the widget of the
// same name.

namespace vorlix {

// The icon of a voting status; it doubles as the action the status allows
// an administrator.
struct VotingStatusIcon {
  enum class Symbol {
    stopCircleOutlined,
    checkCircleOutlined,
    barChartOutlined,
    playCircleFilled,
    deviceUnknown
  };
  enum class Tint { red, green, grey };  // grey: black at 45 % opacity
  Symbol symbol;
  Tint tint;
  bool operator==(const VotingStatusIcon& other) const = default;
};

}  // namespace vorlix
