#include "hospital/PatientEnterJob.h"

#include "characters/MoveTarget.h"

PatientEnterJob::PatientEnterJob(MoveTarget* receptionPlace) : reception(receptionPlace) {}

void PatientEnterJob::OnStart() {}
Ptr<NPCAction> PatientEnterJob::OnGetNext() { return FINISH; }
void PatientEnterJob::OnCancel() { Job::OnCancel(); }
Ptr<XmlData> PatientEnterJob::Save() { return Job::Save(); }
void PatientEnterJob::Load(const Ptr<XmlData>& data) { Job::Load(data); }
