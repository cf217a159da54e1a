<?xml version="1.0" encoding="utf-8"?>
<ScenarioData xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <Name>Husten und Fieber</Name>
  <ID>SC_Pneumonie</ID>
  <Difficulty>Easy</Difficulty>
  <Summary>Versorgen Sie eine Patientin mit Lungenentzündung und nehmen Sie sie richtig auf.</Summary>
  <ScenarioActions>
    <ScenarioConditionEventPair>
      <Condition xsi:type="SC_None">
        <Processed>false</Processed>
      </Condition>
      <Action xsi:type="SA_SendMsg">
        <Message>Guten Morgen! Gleich kommt eine Patientin mit Fieber und Husten.</Message>
        <Title>Frühdienst</Title>
        <Priority>1</Priority>
      </Action>
      <SubConditionEventPairs />
    </ScenarioConditionEventPair>
    <ScenarioConditionEventPair>
      <Condition xsi:type="SC_WaitFor">
        <Processed>false</Processed>
        <Seconds>10</Seconds>
      </Condition>
      <Action xsi:type="SA_SpawnPatient">
        <CaseFile>Pneumonie</CaseFile>
        <Identifier>P_Pneumonie</Identifier>
        <SuppressStdMsg>false</SuppressStdMsg>
        <SpawnInBed>false</SpawnInBed>
      </Action>
      <SubConditionEventPairs>
        <ScenarioConditionEventPair>
          <Condition xsi:type="SC_PatientCompleted">
            <Processed>false</Processed>
            <PatientID>P_Pneumonie</PatientID>
            <CheckIfCorrectTreatment>false</CheckIfCorrectTreatment>
            <CheckIfAlive>true</CheckIfAlive>
          </Condition>
          <Action xsi:type="SA_EndScenario">
            <Stars>3</Stars>
            <Text>Die Patientin wurde richtig versorgt und aufgenommen.</Text>
            <Title>Geschafft!</Title>
          </Action>
          <SubConditionEventPairs />
        </ScenarioConditionEventPair>
      </SubConditionEventPairs>
    </ScenarioConditionEventPair>
  </ScenarioActions>
  <Cases />
  <Quests>
    <Quest>
      <ID>Q_Roentgen</ID>
      <Name>Röntgenbild</Name>
      <Text>Lassen Sie ein Röntgenbild des Thorax anfertigen.</Text>
    </Quest>
  </Quests>
  <SpawnInBed />
  <QSL_Start>
    <qsl_functions />
    <FuncNames />
    <Compiled>false</Compiled>
    <CompiledCode />
    <Code>VarIfNotExisting('Pneumonie_Gestartet', true)</Code>
  </QSL_Start>
  <QSL_Update>
    <qsl_functions />
    <FuncNames />
    <Compiled>false</Compiled>
    <CompiledCode />
  </QSL_Update>
  <QSL_End>
    <qsl_functions />
    <FuncNames />
    <Compiled>false</Compiled>
    <CompiledCode />
  </QSL_End>
  <Incidents>false</Incidents>
  <RandomSpawn>false</RandomSpawn>
  <SpawnStressController>false</SpawnStressController>
  <LevelObjectives>
    <LevelObjective xsi:type="LevelObjective_Budget">
      <ID>LO_Budget</ID>
      <Name>Budget</Name>
      <ConditionType>LOSS</ConditionType>
      <Budget>5000</Budget>
    </LevelObjective>
    <LevelObjective xsi:type="LevelObjective_Points">
      <ID>LO_Punkte</ID>
      <Name>Punkte</Name>
      <ConditionType>WIN</ConditionType>
      <Points>320</Points>
    </LevelObjective>
    <LevelObjective xsi:type="LevelObjective_Time">
      <ID>LO_Zeit</ID>
      <Name>Schichtende</Name>
      <ConditionType>LOSS</ConditionType>
      <Time>3600</Time>
    </LevelObjective>
  </LevelObjectives>
  <TimeBetweenSpawns>120</TimeBetweenSpawns>
  <Localization>de_de</Localization>
</ScenarioData>