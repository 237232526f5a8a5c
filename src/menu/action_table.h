#pragma once

#include "menu/menu.h"
#include "settings/settings.h"

#include <array>
#include <cstddef>
#include <utility>

// Menu actions take no arguments, so an action that is one row of a fixed table becomes one
// function per row, each handing its own row to the table's runner.

namespace menu {

template <const auto& Rows, auto Run, std::size_t Row>
int16_t runRow() {
    return Run(Rows[Row]);
}

template <const auto& Rows, auto Run, std::size_t... Row>
constexpr std::array<MenuAction, sizeof...(Row)> rowActions(std::index_sequence<Row...>) {
    return {&runRow<Rows, Run, Row>...};
}

// The actions of every row of Rows, in table order.
template <const auto& Rows, auto Run>
constexpr auto actionsForRows() {
    return rowActions<Rows, Run>(std::make_index_sequence<std::size(Rows)>{});
}

// The action of the row whose settings value is id; null when no row has it.
template <typename Row, std::size_t N>
MenuAction actionForValue(const Row (&rows)[N], const std::array<MenuAction, N>& actions, settings::SettingId id) {
    for (std::size_t i = 0; i < N; ++i) {
        if (rows[i].value == id) return actions[i];
    }
    return nullptr;
}

}  // namespace menu
