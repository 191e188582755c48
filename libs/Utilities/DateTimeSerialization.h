// Persisted form of date-times, calendar dates and durations: one text each,
// under "Date" (date-times, calendar dates) or "Time" (durations).
#pragma once

#include <string>

#include <boost/date_time/gregorian/greg_date.hpp>
#include <boost/date_time/posix_time/ptime.hpp>
#include <cereal/cereal.hpp>
#include <cereal/types/string.hpp>

namespace Zureduzad {
namespace Utilities {

std::string ptimeToArchiveText(const boost::posix_time::ptime& value);
boost::posix_time::ptime ptimeFromArchiveText(const std::string& text);
std::string dateToArchiveText(const boost::gregorian::date& value);
boost::gregorian::date dateFromArchiveText(const std::string& text);
std::string durationToArchiveText(const boost::posix_time::time_duration& value);
boost::posix_time::time_duration durationFromArchiveText(const std::string& text);

}  // namespace Utilities
}  // namespace Zureduzad

namespace boost {
namespace posix_time {

template <class Archive>
void save(Archive& ar, const ptime& value) {
    ar(cereal::make_nvp("Date", ::Zureduzad::Utilities::ptimeToArchiveText(value)));
}

template <class Archive>
void load(Archive& ar, ptime& value) {
    std::string text;
    ar(cereal::make_nvp("Date", text));
    value = ::Zureduzad::Utilities::ptimeFromArchiveText(text);
}

template <class Archive>
void save(Archive& ar, const time_duration& value) {
    ar(cereal::make_nvp("Time", ::Zureduzad::Utilities::durationToArchiveText(value)));
}

template <class Archive>
void load(Archive& ar, time_duration& value) {
    std::string text;
    ar(cereal::make_nvp("Time", text));
    value = ::Zureduzad::Utilities::durationFromArchiveText(text);
}

}  // namespace posix_time

namespace gregorian {

template <class Archive>
void save(Archive& ar, const date& value) {
    ar(cereal::make_nvp("Date", ::Zureduzad::Utilities::dateToArchiveText(value)));
}

template <class Archive>
void load(Archive& ar, date& value) {
    std::string text;
    ar(cereal::make_nvp("Date", text));
    value = ::Zureduzad::Utilities::dateFromArchiveText(text);
}

}  // namespace gregorian
}  // namespace boost

// The encodings carry no class version.
CEREAL_SPECIALIZE_FOR_ALL_ARCHIVES(boost::posix_time::ptime, cereal::specialization::non_member_load_save);
CEREAL_SPECIALIZE_FOR_ALL_ARCHIVES(boost::posix_time::time_duration, cereal::specialization::non_member_load_save);
CEREAL_SPECIALIZE_FOR_ALL_ARCHIVES(boost::gregorian::date, cereal::specialization::non_member_load_save);
