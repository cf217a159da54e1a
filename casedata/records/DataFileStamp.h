#pragma once

// DataFileStamp: the data version, export date and source folder stamped on
// every exported data file.

#include "casedata/base/Record.h"
#include "casedata/base/VersionData.h"
#include "platform/core/DateTime.h"
#include "platform/core/Reflectable.h"
#include "platform/core/TypeRegistry.h"

// What the case editor stamps on every data file it exports: the data
// version, the export date and the folder it was made from. Plain setters.
// Not registered itself: each file record registers the four properties as
// its own (DescribeStamp), where its declaration order puts them.
class DataFileStamp : public platform::Reflectable {
public:
  ~DataFileStamp() override = default;

  // The data version; the content loader keys loaded files by it.
  const Ptr<VersionData>& Version() const { return m_version; }
  void SetVersion(Ptr<VersionData> value) { m_version = std::move(value); }
  // When the file was exported (year 1 by default).
  const platform::DateTime& CreationDate() const { return m_creationDate; }
  void SetCreationDate(platform::DateTime value) { m_creationDate = value; }
  // The folder the export was made from (stored only).
  const Str& DataSrcDirName() const { return m_dataSrcDirName; }
  void SetDataSrcDirName(Str value) { m_dataSrcDirName = std::move(value); }
  const Str& DataSrcFullPath() const { return m_dataSrcFullPath; }
  void SetDataSrcFullPath(Str value) { m_dataSrcFullPath = std::move(value); }

protected:
  DataFileStamp() = default;

  // Registers Version, CreationDate, DataSrcDirName, DataSrcFullPath.
  template <class T>
  static void DescribeStamp(platform::ClassBuilder<T>& c) {
    c.Property("Version", &T::Version, &T::SetVersion)
        .Property("CreationDate", &T::CreationDate, &T::SetCreationDate)
        .Property("DataSrcDirName", &T::DataSrcDirName, &T::SetDataSrcDirName)
        .Property("DataSrcFullPath", &T::DataSrcFullPath, &T::SetDataSrcFullPath);
  }

private:
  Ptr<VersionData> m_version;
  platform::DateTime m_creationDate;
  Str m_dataSrcDirName;
  Str m_dataSrcFullPath;
};
