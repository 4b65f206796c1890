// The three reading choices as select boxes, each "Detect" until chosen: the Read as… form and
// the Watch Folder panel share them.
import type { ReadingChoices, ReadingLocale, StatementType } from '../records.js';
import * as texts from '../texts.js';

function ChoiceSelect(props: {
  id: string;
  label: string;
  value: string | null;
  options: readonly { id: string; label: string }[];
  disabled?: boolean;
  onChange(value: string | null): void;
}) {
  return (
    <div className="choice-field">
      <label htmlFor={props.id}>{props.label}</label>
      <select
        id={props.id}
        className="choice-select"
        value={props.value ?? ''}
        disabled={props.disabled}
        onChange={(event) => props.onChange(event.target.value === '' ? null : event.target.value)}
      >
        <option value="">{texts.kDetect}</option>
        {props.options.map((option) => (
          <option key={option.id} value={option.id}>
            {option.label}
          </option>
        ))}
      </select>
    </div>
  );
}

export function ReadingChoiceFields(props: {
  idPrefix: string;
  choices: ReadingChoices;
  disabled?: boolean;
  onChange(choices: Partial<ReadingChoices>): void;
}) {
  const { idPrefix, choices, disabled, onChange } = props;
  return (
    <div className="choice-fields">
      <ChoiceSelect
        id={`${idPrefix}-locale`}
        label={texts.kReadAsLocale}
        value={choices.locale}
        options={texts.kReadAsLocales}
        disabled={disabled}
        onChange={(value) => onChange({ locale: value as ReadingLocale | null })}
      />
      <ChoiceSelect
        id={`${idPrefix}-type`}
        label={texts.kReadAsStatementType}
        value={choices.statementType}
        options={texts.kReadAsStatementTypes}
        disabled={disabled}
        onChange={(value) => onChange({ statementType: value as StatementType | null })}
      />
      <ChoiceSelect
        id={`${idPrefix}-profile`}
        label={texts.kReadAsProfile}
        value={choices.profile}
        options={texts.kReadAsProfiles}
        disabled={disabled}
        onChange={(value) => onChange({ profile: value })}
      />
    </div>
  );
}
