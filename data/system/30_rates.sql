-- Rates of the material calculation as an installation starts with them:
-- carrying by hand and three hoists (erection times in minutes, speeds in
-- metres per minute), the firm's calculation rates, two trucks, two crews
-- and the depot.

INSERT INTO Lift (No, Name, Lift_persons, Max_using_height_in_m, Average_capacity_in_kg,
                  Carriage_loading_time, Lift_erection_time, Rail_erection_time,
                  Speed_in_m_per_min, Deceleration_per_level, Rail_length) VALUES
  (1, 'Handtransport', 3, 12, 20, 0, 0, 0, 15, 1, 0),
  (2, 'Bauaufzug 60', 2, 25, 30, 2, 52, 0, 54, 0, 0),
  (3, 'Gerüstaufzug 200', 2, 40, 200, 7, 200, 10, 20, 0, 2),
  (4, 'Gerüstaufzug 300', 2, 100, 300, 10, 265, 15, 32, 0, 4);

INSERT INTO Calculation (No, Name, Company, Company_currency, BasicAvailabilityWeeks,
                         Erection_Factor, Time_decrease, Rent_per_week, Horizontal_time_per_t,
                         Assembly_Wage_per_hour, Carrier_Wage_per_hour, Daily_working_hours) VALUES
  (1, 'Original', 'Muster Gerüstbau GmbH', '€', 4, 60, 0, 0.45, 20, 38.5, 32, 9);

INSERT INTO Car (No, Name, transport_price_per_t_km, loading_time_per_t,
                 average_capacity_in_t) VALUES
  (1, 'LKW1', 0.12, 30, 4),
  (2, 'Sattelzug', 0.08, 20, 20);

INSERT INTO Personen (No, Name, GroupLeader, Assembly_persons, Carrier_persons,
                      Lift_persons) VALUES
  (1, 'Gruppe 1', 'Vorarbeiter', 3, 0, 0),
  (2, 'Gruppe 2', 'Vorarbeiter', 4, 1, 1);

INSERT INTO Place (No, Name, Street, Town, Zip, DistanceStreet, AverageSpeed,
                   DistanceWalk) VALUES
  (1, 'Lager', 'Lagerstraße 1', 'Musterstadt', '12345', 30, 60, 20);
