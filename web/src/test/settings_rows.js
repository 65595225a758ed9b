// A row of the settings window as a user finds it: by the label it shows.
import { screen } from '@testing-library/react';

export const settingsRow = (label) =>
  screen.getByText(label, { selector: '.settings-row-label' }).closest('.settings-row');
