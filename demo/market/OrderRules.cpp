#include "market/OrderRules.h"

EOrderError COrderRules::Check(const SOrderRequest& request, const CDemoInstrument* instrument) const {
    if (request.account.isEmpty() || !m_accounts || !m_accounts(request.user).contains(request.account))
        return EOrderError::AccountNotUsers;
    if (!instrument) return EOrderError::UnknownCode;
    if (const EOrderError error = CheckQuantity(request, *instrument); error != EOrderError::None)
        return error;
    if (request.priceType == EPriceType::Market) return EOrderError::None;
    const std::optional<qint64> price = CTickLadder::ToCents(request.price);
    if (price && (*price > instrument->UpLimit() || *price < instrument->DownLimit()))
        return EOrderError::OutsideLimits;
    if (!price || !instrument->Ladder().IsOnLadder(*price)) return EOrderError::OffLadder;
    return EOrderError::None;
}

EOrderError COrderRules::CheckQuantity(const SOrderRequest& request, const CDemoInstrument& instrument) {
    const qint64 lot = instrument.LotSize();
    if (request.quantity <= 0) return EOrderError::ZeroQuantity;
    if (request.oddLot) {
        if (!instrument.HasOddLots()) return EOrderError::NoOddLots;
        return request.quantity < lot ? EOrderError::None : EOrderError::OddLotNotBelowLot;
    }
    if (request.quantity % lot != 0) return EOrderError::NotWholeLot;
    return request.quantity / lot > kMaxLots ? EOrderError::AboveMaxLots : EOrderError::None;
}

EOrderError COrderRules::CheckCancel(const SOrder* order) {
    if (!order) return EOrderError::NoSuchOrder;
    switch (order->state) {
    case EOrderState::Resting:
        return EOrderError::None;
    case EOrderState::Cancelled:
        return EOrderError::AlreadyCancelled;
    case EOrderState::Filled:
        return EOrderError::AlreadyFilled;
    }
    return EOrderError::NoSuchOrder;
}
