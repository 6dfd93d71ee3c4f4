import type { SetupErrors, SetupForm } from './setupForm';

/** What every step of the wizard receives: the form, a way to change part of it, and its complaints. */
export interface StepProps {
  form: SetupForm;
  update: (change: Partial<SetupForm>) => void;
  errors: SetupErrors;
}
